/*
 * Runs each numbered statement inside a try. A RuntimeError or standard exception becomes an error
 * report naming the location and number, and the result tells the caller whether the statement
 * ran, so the handler can go on.
 */
#include "base/errortrap.h"

#include "base/errorreport.h"
#include "platform/runtimeerror.h"

ErrorTrap::ErrorTrap(ErrorReporter &reporter, QString location)
    : m_reporter(reporter)
    , m_location(std::move(location))
{
}

bool ErrorTrap::step(int line, const std::function<void()> &statement)
{
    return run(line, statement);
}

bool ErrorTrap::test(int line, const std::function<bool()> &condition)
{
    bool result = true;
    // If condition throws, result keeps its true, so the statements it guards still run.
    run(line, [&] { result = condition(); });
    return result;
}

bool ErrorTrap::run(int line, const std::function<void()> &statement)
{
    try {
        statement();
        return true;
    } catch (const RuntimeError &error) {
        m_reporter.report(error, m_location, line);
    } catch (const std::exception &error) {
        // Other standard exceptions are reported as an invalid procedure call carrying their
        // what() text, decoded as local 8-bit. Exceptions of any other type are not caught here.
        m_reporter.report(
            RuntimeError(ErrorNumber::InvalidProcedureCall, QString::fromLocal8Bit(error.what())), m_location, line);
    }
    return false;
}

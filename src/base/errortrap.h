#pragma once

#include <QString>

#include <functional>

class ErrorReporter;

// Runs the numbered statements of a trapped handler. A statement that fails
// shows the error report with its number, and the handler goes on with the
// next one: a handler never ends early because of an error.
class ErrorTrap {
public:
    ErrorTrap(ErrorReporter &reporter, QString location);

    // True when the statement ran without error.
    bool step(int line, const std::function<void()> &statement);

    // A test that fails is reported and counts as true, so the statements it
    // guards still run.
    bool test(int line, const std::function<bool()> &condition);

private:
    bool run(int line, const std::function<void()> &statement);

    ErrorReporter &m_reporter;
    QString m_location;
};

/*
 * Joins a runtime error's description, the trapped location and the statement number into one
 * report text and hands it to a display function: the dialogs' error report, or any callback
 * given.
 */
#include "base/errorreport.h"

#include "platform/dialogs.h"
#include "platform/runtimeerror.h"

ErrorReporter::ErrorReporter(Dialogs &dialogs, QString supportAddress)
    : ErrorReporter([&dialogs](const QString &text) { dialogs.errorReport(text); }, std::move(supportAddress))
{
}

ErrorReporter::ErrorReporter(std::function<void(const QString &)> show, QString supportAddress)
    : m_show(std::move(show))
    , m_supportAddress(std::move(supportAddress))
{
}

void ErrorReporter::report(const RuntimeError &error, const QString &location, int line)
{
    m_show(reportText(error.description(), location, line, m_supportAddress));
}

QString ErrorReporter::reportText(
    const QString &description, const QString &location, int line, const QString &supportAddress)
{
    // The TrapLocation texts end with a space, so the location runs straight into "at line"; the
    // text closes by asking for a screenshot sent to the support address.
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") + QString::number(line)
        + QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ") + supportAddress;
}

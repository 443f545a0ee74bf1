#pragma once

#include <QString>

#include <functional>

class Dialogs;
class RuntimeError;

// Location texts of the trapped procedures, as the report quotes them.
namespace TrapLocation {
inline const QString FormLoad = QStringLiteral("in Tessaline2021/08/31.Form1.Form_Load ");
inline const QString PushButton1 = QStringLiteral("in Tessaline2021/08/31.Form1.PushButton1_Click ");
inline const QString PushButton2 = QStringLiteral("in Tessaline2021/08/31.Form1.PushButton2_Click ");
inline const QString PushButton4 = QStringLiteral("in Tessaline2021/08/31.Form1.PushButton4_Click ");
inline const QString PushButton6 = QStringLiteral("in Tessaline2021/08/31.Form1.PushButton6_Click ");
inline const QString PushButton7 = QStringLiteral("in Tessaline2021/08/31.Form1.PushButton7_Click ");
inline const QString PushButton9 = QStringLiteral("in Tessaline2021/08/31.Form1.PushButton9_Click ");
inline const QString GetSubDirectories2016 = QStringLiteral("in Brannock2021/08/31.AddFolder.GetSubDirectories2016 ");
} // namespace TrapLocation

// Shows the error report for a runtime error caught at a numbered statement.
class ErrorReporter {
public:
    // Shows reports as the dialogs' error report.
    ErrorReporter(Dialogs &dialogs, QString supportAddress);
    // Hands each report's text to show (a terminal, a log).
    ErrorReporter(std::function<void(const QString &)> show, QString supportAddress);

    void report(const RuntimeError &error, const QString &location, int line);

    // The report's text, joined exactly as the user sees it.
    static QString reportText(
        const QString &description, const QString &location, int line, const QString &supportAddress);

private:
    std::function<void(const QString &)> m_show;
    QString m_supportAddress;
};

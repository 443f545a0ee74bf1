/*
 * Checks how a failure inside the program becomes the message shown to the user. ErrorReporter
 * builds the report text and passes each report to a dialogs object. Here that object is
 * ScriptedDialogs, which collects the reports in errorReports instead of showing them. ErrorTrap
 * runs numbered steps for one named location, catches what a step throws and hands it to the
 * reporter together with that step's number. The file also checks how DeriveApplicationTitle
 * shortens a product name.
 */
#include "base/applicationtitle.h"
#include "base/errorreport.h"
#include "base/errortrap.h"
#include "platform/runtimeerror.h"
#include "support/scripteddialogs.h"

#include <QTest>

class ErrorReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportTextIsJoinedExactly();
    void failingStepIsReportedAndTheHandlerGoesOn();
    void failingTestRunsWhatItGuards();
    void otherExceptionsAreReportedToo();
    void applicationTitle_data();
    void applicationTitle();
};

void ErrorReportTest::reportTextIsJoinedExactly()
{
    // The whole string is compared, so any change to the CR LF after the message, to the lone CR
    // pair before the request line, or to the location wording fails here.
    QCOMPARE(ErrorReporter::reportText(
                 QStringLiteral("Type mismatch"), TrapLocation::FormLoad, 138, QStringLiteral("help@example.org")),
        QStringLiteral("Type mismatch\r\nin Tessaline2021/08/31.Form1.Form_Load at line 138\r\r"
                       "Please email screenshot of this message to help@example.org"));
}

void ErrorReportTest::failingStepIsReportedAndTheHandlerGoesOn()
{
    ScriptedDialogs dialogs;
    ErrorReporter reporter(dialogs, QStringLiteral("s@x"));
    ErrorTrap trap(reporter, TrapLocation::GetSubDirectories2016);
    QStringList ran;
    // Each step is numbered on its own; the number of the step that threw, not the last one run,
    // goes into the report.
    trap.step(100, [&] { ran << "100"; });
    trap.step(102, [&] { throw RuntimeError(ErrorNumber::PathNotFound, QStringLiteral("Path not found")); });
    trap.step(104, [&] { ran << "104"; });
    // The throwing step at 102 is reported, and the trap still runs step 104, so only 100 and 104
    // are recorded.
    QCOMPARE(ran, QStringList({ "100", "104" }));
    QCOMPARE(dialogs.errorReports,
        QStringList { QStringLiteral("Path not found\r\nin Brannock2021/08/31.AddFolder.GetSubDirectories2016 "
                                     "at line 102\r\rPlease email screenshot of this message to s@x") });
}

void ErrorReportTest::failingTestRunsWhatItGuards()
{
    ScriptedDialogs dialogs;
    // An empty contact address is accepted by the reporter.
    ErrorReporter reporter(dialogs, {});
    ErrorTrap trap(reporter, TrapLocation::PushButton2);
    // The lambda needs an explicit bool return type because it only throws; test() answers true
    // when the guarded call throws.
    QVERIFY(trap.test(210, []() -> bool { throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow")); }));
    // A plain false result is not a failure, so one report stays.
    QVERIFY(!trap.test(212, [] { return false; }));
    QCOMPARE(dialogs.errorReports.size(), 1);
    QVERIFY(dialogs.errorReports.first().contains(QStringLiteral("at line 210")));
}

void ErrorReportTest::otherExceptionsAreReportedToo()
{
    ScriptedDialogs dialogs;
    ErrorReporter reporter(dialogs, {});
    ErrorTrap trap(reporter, TrapLocation::PushButton1);
    // A std::runtime_error rather than a RuntimeError is still caught, and its what() text opens
    // the report.
    trap.step(106, [] { throw std::runtime_error("disk on fire"); });
    QCOMPARE(dialogs.errorReports.size(), 1);
    QVERIFY(dialogs.errorReports.first().startsWith(QStringLiteral("disk on fire\r\n")));
}

void ErrorReportTest::applicationTitle_data()
{
    QTest::addColumn<QString>("productName");
    QTest::addColumn<QString>("title");
    QTest::newRow("one word kept whole") << QStringLiteral("Quarvel") << QStringLiteral("Quarvel");
    // Even at 22 characters, well under 40, the last of three words is dropped.
    QTest::newRow("three words give two") << QStringLiteral("Quarvel DjVu Converter") << QStringLiteral("Quarvel DjVu");
    QTest::newRow("long name loses words until at most 40")
        << QStringLiteral("Quarvel the Remarkably Thorough DjVu to MOBI Book Converter Deluxe")
        << QStringLiteral("Quarvel the Remarkably Thorough DjVu to");
}

void ErrorReportTest::applicationTitle()
{
    QFETCH(QString, productName);
    QFETCH(QString, title);
    QCOMPARE(DeriveApplicationTitle(productName), title);
}

QTEST_GUILESS_MAIN(ErrorReportTest)
#include "test_errorreport.moc"

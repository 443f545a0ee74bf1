/*
 * Runs RunAndWait on a helper program that waits for a release file, exits with a chosen code or
 * writes out its arguments, and watches the progress bar through RecordingBar. RecordingBar logs
 * each text and value change in order. When the text ends in a wait counter it parses the poll
 * number and calls onPoll, so a test can create the release file at an exact poll count rather
 * than after a clock delay. Other cases cover start failures, exit codes, ending the tool through
 * RunningTools::terminateAll, a killed host process on Linux, timers firing during the wait, and
 * arguments passing through unchanged.
 */
#include "convert/progressbar.h"
#include "convert/runandwait.h"
#include "convert/runningtools.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Built from QUARVEL_HELPERS_DIR at compile time. All launches here use this helper except the
// start-failure rows and the Linux host case.
const QString FakeTool = QStringLiteral(QUARVEL_HELPERS_DIR "/fake_tool");

// Records every change in order ("text:..." / "value:N") and lets a test act
// when the bar shows a given poll number.
class RecordingBar : public ProgressBar {
public:
    // The text and value changes in the order they happened. Tests compare this whole list against
    // a rebuilt expected list.
    QStringList events;
    // Stays -1 until a text ending in a wait counter has been shown.
    int shownPoll = -1;
    // Called after shownPoll is updated, from inside setText, so a test acts at the very poll the
    // bar displays.
    std::function<void(int)> onPoll;

    int value() const override { return m_value; }
    void setValue(int value) override
    {
        m_value = value;
        events.append(QStringLiteral("value:%1").arg(value));
    }
    QString text() const override { return m_text; }
    void setText(const QString &text) override
    {
        m_text = text;
        events.append(QStringLiteral("text:") + text);
        // The pattern is anchored at the end, so "Converting 1 of 4, Please wait.. 12" yields 12.
        // The bare base text restored at the end does not match and fires nothing.
        static const QRegularExpression counter(QStringLiteral("Please wait\\.\\. (\\d+)$"));
        const QRegularExpressionMatch match = counter.match(text);
        if (match.hasMatch()) {
            shownPoll = match.captured(1).toInt();
            if (onPoll)
                onPoll(shownPoll);
        }
    }

private:
    int m_value = -1;
    QString m_text;
};

// Creates or truncates an empty file. A failed QVERIFY here returns only from this helper: the
// failure is recorded and the caller carries on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Rebuilds the text expected at a poll, adding ", " only after a non-empty base. For example,
// ("x", 3) gives "x, Please wait.. 3" and ("", 3) gives "Please wait.. 3".
QString waitText(const QString &baseText, int shown)
{
    return baseText + (baseText.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("Please wait.. ")
        + QString::number(shown);
}

} // namespace

class RunAndWaitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barFollowsThePolls_data();
    void barFollowsThePolls();
    void shortToolLeavesTheBarAlone();
    void longToolAtTheProgramsPace();
    void startFailure_data();
    void startFailure();
    void exitCode_data();
    void exitCode();
    void windowClosingEndsTheTool();
    void toolEndsWithAKilledProgram();
    void eventLoopRunsDuringTheWait();
    void argumentsArriveUnchanged();

private:
    // Shared by all test functions. Each release file gets its own name (the data tag, "long",
    // "timer"), so one case never releases another's tool.
    QTemporaryDir m_dir;
};

void RunAndWaitTest::barFollowsThePolls_data()
{
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<int>("baseValue");
    QTest::addColumn<QString>("baseText");
    // The value set at polls 50, 200, 350, ...; the last one repeats after.
    QTest::addColumn<QList<int>>("values");

    QTest::newRow("one item") << 1 << 0 << "Converting 1 of 1"
                              << QList<int> { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 90 };
    QTest::newRow("two items, second") << 2 << 50 << "Converting 2 of 2"
                                       << QList<int> { 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 95 };
    QTest::newRow("three items, limit rounds down")
        << 3 << 33 << "x" << QList<int> { 33, 36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 63 };
    QTest::newRow("four items, item 1") << 4 << 25 << "Converting 1 of 4"
                                        << QList<int> { 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 48, 48 };
    QTest::newRow("four items, empty text")
        << 4 << 25 << "" << QList<int> { 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 48, 48 };
    QTest::newRow("six items, step rounds up")
        << 6 << 17 << "y" << QList<int> { 17, 19, 21, 23, 25, 27, 29, 31, 32, 32 };
    QTest::newRow("twenty items, step 0") << 20 << 10 << "z" << QList<int> { 10, 10, 10, 10 };
    QTest::newRow("last of one, held at the end") << 1 << 100 << "w" << QList<int> { 100, 100, 100, 100 };
}

// The bar's sequence is counted in polls; a 1 ms poll walks through what
// takes minutes in the program. The tool ends when the bar has shown the
// last listed value, so every row is decided by the count, not the clock.
void RunAndWaitTest::barFollowsThePolls()
{
    QFETCH(int, itemCount);
    QFETCH(int, baseValue);
    QFETCH(QString, baseText);
    QFETCH(QList<int>, values);

    const QString release = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    // This is the poll at which the last listed value appears. The "one item" row has 11 values,
    // giving 150 * 10 = 1500. "twenty items, step 0" has 4 values, giving 450.
    const int releasePoll = 150 * int(values.size() - 1);
    RecordingBar bar;
    // The tool may still be polled a few times before it notices the file. That is why shownPoll
    // is only required to reach releasePoll, and why the expected log is built up to shownPoll.
    bar.onPoll = [&](int shown) {
        if (shown == releasePoll)
            touch(release);
    };
    const int code = RunAndWait(
        { FakeTool, { "--wait-for", release } }, WindowStyle::Hidden, &bar, baseText, baseValue, itemCount, 1ms);

    QCOMPARE(code, 0);
    QVERIFY(bar.shownPoll >= releasePoll);
    QStringList expected;
    // Each poll shows its wait text. Every poll that is a multiple of 150 (0, 150, 300, ...) is
    // also followed by a value entry. values.value(k, values.last()) repeats the final value past
    // the end of the list, so poll 1650 in "one item" expects 90 again.
    for (int shown = 0; shown <= bar.shownPoll; ++shown) {
        expected.append(QStringLiteral("text:") + waitText(baseText, shown));
        if (shown % 150 == 0)
            expected.append(QStringLiteral("value:%1").arg(values.value(shown / 150, values.last())));
    }
    // Once the tool ends, the bar's text returns to the base text, or to "Progress Bar" when the
    // base is empty.
    expected.append(QStringLiteral("text:") + (baseText.isEmpty() ? QStringLiteral("Progress Bar") : baseText));
    QCOMPARE(bar.events, expected);
}

void RunAndWaitTest::shortToolLeavesTheBarAlone()
{
    RecordingBar bar;
    // Without --wait-for the helper ends before any wait text appears. The only change logged is
    // the base text being set, and no value is ever set.
    QCOMPARE(RunAndWait({ FakeTool, {} }, WindowStyle::Hidden, &bar, "Converting 1 of 2", 0, 2), 0);
    QCOMPARE(bar.events, QStringList { "text:Converting 1 of 2" });
}

void RunAndWaitTest::longToolAtTheProgramsPace()
{
    const QString release = m_dir.filePath("long");
    RecordingBar bar;
    bar.onPoll = [&](int shown) {
        if (shown == 2)
            touch(release);
    };
    // No poll interval is passed, so the default pace applies. Releasing at poll 2 keeps the run
    // short.
    QCOMPARE(RunAndWait({ FakeTool, { "--wait-for", release } }, WindowStyle::Hidden, &bar, "", 25, 4), 0);
    // Value 25 comes right after poll 0. Polls 1 and 2 bring text only.
    QCOMPARE(bar.events.mid(0, 4),
        (QStringList { "text:Please wait.. 0", "value:25", "text:Please wait.. 1", "text:Please wait.. 2" }));
    QCOMPARE(bar.events.last(), "text:Progress Bar");
}

void RunAndWaitTest::startFailure_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("code");

    // Each row pairs a program with the exact code RunAndWait must return when starting fails. The
    // three missing paths share one code, a folder and a non-executable file share another, and an
    // empty name has a third.
    QTest::newRow("missing path") << m_dir.filePath("no such tool.exe") << -2147221451;
    QTest::newRow("missing bare name") << "quarvel-no-such-tool.exe" << -2147221451;
    QTest::newRow("missing folder") << m_dir.filePath("gone/DjVuConvert.exe") << -2147221451;
    QTest::newRow("a folder") << m_dir.path() << StartFailureBase + 70;
    const QString plain = m_dir.filePath("plain.exe");
    // An empty ordinary file: it exists but cannot be started as a program.
    touch(plain);
    QTest::newRow("not executable") << plain << StartFailureBase + 70;
    QTest::newRow("empty") << "" << StartFailureBase + 5;
}

void RunAndWaitTest::startFailure()
{
    QFETCH(QString, program);
    QFETCH(int, code);

    RecordingBar bar;
    QCOMPARE(RunAndWait({ program, { "a" } }, WindowStyle::Hidden, &bar, "Converting 1 of 1", 0, 1), code);
    // A failed start must leave the bar untouched, with neither text nor value set.
    QVERIFY(bar.events.isEmpty());
}

void RunAndWaitTest::exitCode_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("expected");

    QTest::newRow("success") << 0 << 0;
    QTest::newRow("failure") << 3 << 3;
#ifdef Q_OS_WIN
    // On Windows, 259 is the status GetExitCodeProcess reports for a process still running. Here
    // it must come back as a real exit code.
    QTest::newRow("259, not taken for running") << 259 << 259;
#else
    // POSIX keeps eight bits of it; the point is that the wait ends.
    QTest::newRow("259, not taken for running") << 259 << (259 & 0xff);
#endif
}

void RunAndWaitTest::exitCode()
{
    QFETCH(int, exitCode);
    QFETCH(int, expected);

    // No bar is passed, so the returned code is the only thing observed.
    QCOMPARE(RunAndWait({ FakeTool, { "--exit", QString::number(exitCode) } }, WindowStyle::Hidden), expected);
}

// The window's close handler runs during the wait, in the wait's own event
// loop.
void RunAndWaitTest::windowClosingEndsTheTool()
{
    RecordingBar bar;
    // The 20 ms timer can only fire if RunAndWait processes events while it waits. Otherwise the
    // tool would wait for ever on a file never created.
    QTimer::singleShot(20ms, [] { RunningTools::terminateAll(); });
    const int code = RunAndWait({ FakeTool, { "--wait-for", m_dir.filePath("never") } }, WindowStyle::Hidden, &bar,
        "Converting 1 of 1", 0, 1, 1ms);
#ifdef Q_OS_WIN
    QVERIFY(code != 0);
#else
    // On POSIX, a process ended by SIGTERM reports 128 + SIGTERM.
    QCOMPARE(code, 128 + SIGTERM);
#endif
    // Even after termination, the bar's text ends on the base text.
    QCOMPARE(bar.events.last(), "text:Converting 1 of 1");
}

// A program killed outright has no chance to end its tool; the tool goes all
// the same.
void RunAndWaitTest::toolEndsWithAKilledProgram()
{
#ifndef Q_OS_LINUX
    QSKIP("Only Linux lets a child follow its parent's end by itself");
#endif
    // The name carries this test's process id, so IsProcessRunning finds this run's copy and not
    // one from another run.
    const QString probe = QStringLiteral("QuarvelOrphan%1.exe").arg(QCoreApplication::applicationPid());
    QVERIFY(QFile::copy(FakeTool, m_dir.filePath(probe)));
    QProcess host;
    // The copied tool waits on a file that is never created, so only the end of its parent can
    // stop it.
    host.start(QStringLiteral(QUARVEL_HELPERS_DIR "/runner_host"),
        { m_dir.filePath(probe), "--wait-for", m_dir.filePath("never") });
    QVERIFY(host.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(IsProcessRunning(probe), 30000);
    // On POSIX, kill sends SIGKILL, so the host runs no cleanup of its own. The tool must still
    // vanish within 30 s.
    host.kill();
    QVERIFY(host.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!IsProcessRunning(probe), 30000);
}

// Without a bar nothing else would end the tool: only a timer of the window
// that fires during the wait lets it go.
void RunAndWaitTest::eventLoopRunsDuringTheWait()
{
    const QString release = m_dir.filePath("timer");
    // The file appears only if a timer can fire during the wait. The helper then exits with 4
    // after seeing it.
    QTimer::singleShot(50ms, [&] { touch(release); });
    QCOMPARE(RunAndWait({ FakeTool, { "--wait-for", release, "--exit", "4" } }, WindowStyle::Hidden), 4);
}

void RunAndWaitTest::argumentsArriveUnchanged()
{
    const QString echo = m_dir.filePath("arguments");
    const QString planted = m_dir.filePath("planted");
    // Each argument is one that a shell or command-line parser would alter: embedded quotes, edge
    // spaces, substitution syntax, option-like words, an empty string, metacharacters, a backslash
    // before a quote, and non-ASCII text.
    const QStringList arguments {
        QStringLiteral("he said \"hi\""),
        QStringLiteral("  two  spaces "),
        QStringLiteral("$(touch %1)").arg(planted),
        QStringLiteral("`touch %1`").arg(planted),
        QStringLiteral("-rf"),
        QStringLiteral("--exit"),
        QString(),
        QStringLiteral("a;b|c>d&e *"),
        QStringLiteral("C:\\path\\\" /silent"),
        QStringLiteral("Ünïcødé – текст"),
    };
    QCOMPARE(RunAndWait({ FakeTool, QStringList { "--args-to", echo } + arguments }, WindowStyle::Hidden), 0);

    QFile file(echo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The helper ends each argument with a NUL, so the split leaves an empty last piece. takeLast
    // removes it and checks that it is empty.
    QStringList received = QString::fromUtf8(file.readAll()).split(QChar(0));
    QCOMPARE(received.takeLast(), QString());
    QCOMPARE(received, arguments);
    // The planted file exists only if a $(...) or backquoted argument was run by a shell.
    QVERIFY(!QFile::exists(planted));
}

QTEST_GUILESS_MAIN(RunAndWaitTest)
#include "test_runandwait.moc"

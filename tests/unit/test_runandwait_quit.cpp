#include "convert/runandwait.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace std::chrono_literals;

// The application leaving its event loops (the last window closed) makes
// every further event loop return at once: the wait must end the tool and
// return instead of spinning. Alone in its program, since the application
// cannot run an event loop again afterwards.
class RunAndWaitQuitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quittingApplicationEndsTheTool()
    {
        QTemporaryDir dir;
        QTimer::singleShot(50ms, [] { QCoreApplication::exit(0); });
        const int code
            = RunAndWait({ QStringLiteral(QUARVEL_HELPERS_DIR "/fake_tool"), { "--wait-for", dir.filePath("never") } },
                WindowStyle::Hidden);
#ifdef Q_OS_WIN
        QVERIFY(code != 0);
#else
        QCOMPARE(code, 128 + SIGTERM);
#endif
    }
};

QTEST_GUILESS_MAIN(RunAndWaitQuitTest)
#include "test_runandwait_quit.moc"

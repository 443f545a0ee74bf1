/*
 * Tests IsProcessRunning against a probe copied from the fake_tool helper under a name that
 * includes this test's process id. Each test starts the probe and kills it within the same test.
 * The name must match the whole executable file name, in any case, with no folder. A probe that
 * has been killed and reaped must no longer match, and where the platform allows it, a probe whose
 * file was deleted after it started must still match. initTestCase must run first, because every
 * test starts the copy it makes.
 */
#include "convert/runandwait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A probe with a name of its own, so tools other tests run at the same time
// cannot answer for it.
class ProcessesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void matchesTheWholeNameIgnoringCase_data();
    void matchesTheWholeNameIgnoringCase();
    void endedProcessNoLongerMatches();
    void deletedExecutableStillMatches();

private:
    // Starts the probe, waiting for a file that is never written.
    void startProbe(QProcess &process);

    QTemporaryDir m_dir;
    QString m_probeName;
};

void ProcessesTest::initTestCase()
{
    // The process id keeps two runs of this test on one machine from finding each other's probe,
    // e.g. QuarvelProbe4711.exe.
    m_probeName = QStringLiteral("QuarvelProbe%1.exe").arg(QCoreApplication::applicationPid());
    // The probe lives in m_dir, which is removed when the test object is destroyed.
    QVERIFY(QFile::copy(QStringLiteral(QUARVEL_HELPERS_DIR "/fake_tool"), m_dir.filePath(m_probeName)));
}

void ProcessesTest::startProbe(QProcess &process)
{
    process.start(m_dir.filePath(m_probeName), { "--wait-for", m_dir.filePath("never") });
    QVERIFY(process.waitForStarted());
}

void ProcessesTest::matchesTheWholeNameIgnoringCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("running");

    const QString name = m_probeName;
    QTest::newRow("as written") << name << true;
    QTest::newRow("upper case") << name.toUpper() << true;
    QTest::newRow("lower case") << name.toLower() << true;
    // Only the whole file name matches, in any case: chopping the four characters of ".exe",
    // adding one, giving a folder or giving nothing must all report no match.
    QTest::newRow("without extension") << name.chopped(4) << false;
    QTest::newRow("longer") << name + "x" << false;
    QTest::newRow("with a folder") << m_dir.filePath(name) << false;
    QTest::newRow("empty") << "" << false;
}

void ProcessesTest::matchesTheWholeNameIgnoringCase()
{
    QFETCH(QString, name);
    QFETCH(bool, running);

    QProcess probe;
    startProbe(probe);
    QCOMPARE(IsProcessRunning(name), running);
    // Killing and reaping the probe before the row ends means the next row starts with no probe of
    // this name running.
    probe.kill();
    QVERIFY(probe.waitForFinished());
}

void ProcessesTest::endedProcessNoLongerMatches()
{
    QProcess probe;
    startProbe(probe);
    QVERIFY(IsProcessRunning(m_probeName));
    probe.kill();
    QVERIFY(probe.waitForFinished());
    QVERIFY(!IsProcessRunning(m_probeName));
}

// The clean-up may remove a tool's file while the tool still runs.
void ProcessesTest::deletedExecutableStillMatches()
{
#ifdef Q_OS_WIN
    QSKIP("Windows does not let a running executable be deleted");
#endif
    const QString copy = QStringLiteral("Deleted") + m_probeName;
    QVERIFY(QFile::copy(m_dir.filePath(m_probeName), m_dir.filePath(copy)));
    QProcess probe;
    probe.start(m_dir.filePath(copy), { "--wait-for", m_dir.filePath("never") });
    QVERIFY(probe.waitForStarted());
    // The file is gone while the process still runs, so the match has to come from the running
    // process and not from the file on disk.
    QVERIFY(QFile::remove(m_dir.filePath(copy)));
    QVERIFY(IsProcessRunning(copy));
    probe.kill();
    QVERIFY(probe.waitForFinished());
}

QTEST_GUILESS_MAIN(ProcessesTest)
#include "test_processes.moc"

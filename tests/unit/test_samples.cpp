/*
 * Tests CaptureSamples and LoadSamples against a temporary application folder that holds its own
 * Samples folder. CaptureSamples records a snapshot in the settings store under
 * Settings::Snapshot. LoadSamples then adds the recorded files that still exist to a
 * MemoryFileList and asks through ScriptedDialogs whether to open the folder. When the answer is
 * yes, it opens the folder through RecordingShell. init rebuilds the folder, the store and every
 * fake before each test, so no answers or records carry over.
 */
#include "app/samples.h"
#include "base/settings.h"
#include "support/memoryfilelist.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// An application folder with a "Samples" folder of its own.
class SamplesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void loadingTwiceAddsEachSampleOnce();
    void listedPathIsComparedWithLetterCase();
    void onlyRecordedFilesThatStillExistAreLoaded();
    void emptySampleFolderRecordsNothingButStillAsks();
    void yesOpensTheSampleFolder();

private:
    void writeSample(const QString &name);
    void load(bool answer = false);

    QScopedPointer<QTemporaryDir> m_appFolder;
    QScopedPointer<SettingsStore> m_settings;
    MemoryFileList m_list;
    ScriptedDialogs m_dialogs;
    RecordingShell m_shell;
};

void SamplesTest::init()
{
    m_appFolder.reset(new QTemporaryDir);
    QVERIFY(QDir(m_appFolder->path()).mkdir(QStringLiteral("Samples")));
    m_settings.reset(new SettingsStore(m_appFolder->filePath(QStringLiteral("settings.ini"))));
    // Resetting the fakes drops answers left in the queue and calls recorded by the previous test.
    m_list = {};
    m_dialogs = {};
    m_shell = {};
}

void SamplesTest::writeSample(const QString &name)
{
    QFile file(m_appFolder->filePath(QStringLiteral("Samples/") + name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // No test reads this content; only the file's existence matters.
    file.write("AT&T");
}

void SamplesTest::load(bool answer)
{
    // Each load consumes one queued answer to the open-folder question. The default false keeps
    // the folder closed.
    m_dialogs.questionAnswers.enqueue(answer);
    LoadSamples(m_list, m_dialogs, m_shell, *m_settings, m_appFolder->path());
}

void SamplesTest::loadingTwiceAddsEachSampleOnce()
{
    writeSample(QStringLiteral("Book Ünïcode.djvu"));
    writeSample(QStringLiteral("Colour.djvu"));
    CaptureSamples(*m_settings, m_appFolder->path());
    // Only checks that the name "Colour" does not appear in the stored snapshot as it stands.
    QVERIFY(!m_settings->read(Settings::Snapshot.key()).contains(QStringLiteral("Colour")));

    load();
    // A second load must not add the same samples again, yet the question is asked each time,
    // hence two questions.
    load();
    QStringList expected { m_appFolder->filePath(QStringLiteral("Samples/Book Ünïcode.djvu")),
        m_appFolder->filePath(QStringLiteral("Samples/Colour.djvu")) };
    QStringList loaded = m_list.items;
    loaded.sort();
    QCOMPARE(loaded, expected);
    QCOMPARE(m_dialogs.questions.size(), 2);
    QVERIFY(m_shell.openedFolders.isEmpty());
}

void SamplesTest::listedPathIsComparedWithLetterCase()
{
    writeSample(QStringLiteral("a.djvu"));
    CaptureSamples(*m_settings, m_appFolder->path());
    const QString path = m_appFolder->filePath(QStringLiteral("Samples/a.djvu"));
    // The exact path is already present, so nothing is added. The upper-case copy does not count
    // as a match.
    m_list.items = { path.toUpper(), path };
    load();
    QCOMPARE(m_list.items, QStringList({ path.toUpper(), path }));

    m_list.items = { path.toUpper() };
    load();
    // With only the upper-case copy present, load appends the exact path: paths are compared with
    // letter case.
    QCOMPARE(m_list.items, QStringList({ path.toUpper(), path }));
}

void SamplesTest::onlyRecordedFilesThatStillExistAreLoaded()
{
    writeSample(QStringLiteral("kept.djvu"));
    writeSample(QStringLiteral("deleted.djvu"));
    CaptureSamples(*m_settings, m_appFolder->path());
    // One file is removed and another added after the snapshot. Neither is loaded, only the file
    // recorded and still present.
    QVERIFY(QFile::remove(m_appFolder->filePath(QStringLiteral("Samples/deleted.djvu"))));
    writeSample(QStringLiteral("added later.djvu"));

    load();
    QCOMPARE(m_list.items, QStringList { m_appFolder->filePath(QStringLiteral("Samples/kept.djvu")) });
}

void SamplesTest::emptySampleFolderRecordsNothingButStillAsks()
{
    CaptureSamples(*m_settings, m_appFolder->path());
    // Reading with the default "absent" and getting an empty string shows that the key was written
    // empty, not left missing.
    QCOMPARE(m_settings->read(Settings::Snapshot.key(), QStringLiteral("absent")), QString());
    load();
    QVERIFY(m_list.items.isEmpty());
    QCOMPARE(m_dialogs.questions,
        QStringList { QStringLiteral("Would you like this software to open the folder where these sample files "
                                     "are stored (so that you can view them before working with them)?") });
}

void SamplesTest::yesOpensTheSampleFolder()
{
    load(true);
    // The opened path is the application folder plus "/Samples/", trailing slash included.
    QCOMPARE(m_shell.openedFolders, QStringList { m_appFolder->path() + QStringLiteral("/Samples/") });
}

QTEST_GUILESS_MAIN(SamplesTest)
#include "test_samples.moc"

/*
 * Runs ConversionRun directly through FakeConversionHost on a real three-page colour DjVu. The
 * destinations and the work folder are small tmpfs mounts, so full and read-only folders are real
 * rather than faked. Each test points TEMP at the work folder before building the run, runs it
 * once, then checks the per-item reports, that an earlier book.mobi is untouched and which entries
 * remain. Where mounting is not possible the test skips.
 */
#include "convert/conversionrun.h"
#include "support/conversionfakes.h"
#include "support/djvufixtures.h"
#include "support/filecontents.h"
#include "support/requiredtools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace DjVuFixtures;

namespace {

// A small file system of its own, so that a full or read-only destination
// can be had for real. Root only; the tests skip elsewhere.
class SmallMount {
public:
    // Creates the folder, then mounts a tmpfs on it with the given options. The object counts as
    // mounted only when mount exits with 0.
    explicit SmallMount(const QString &folder, const QString &options = QStringLiteral("size=64k"))
        : m_folder(folder)
    {
        m_mounted = QDir().mkpath(folder)
            && QProcess::execute(QStringLiteral("mount"),
                   { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                       QStringLiteral("tmpfs"), folder })
                == 0;
    }
    // Unmounts only what this object mounted, so a failed mount leaves nothing to undo.
    ~SmallMount()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { m_folder });
    }
    bool isMounted() const { return m_mounted; }
    // Remounts in place, so files written before stay readable for the later checks.
    bool makeReadOnly()
    {
        return QProcess::execute(QStringLiteral("mount"),
                   { QStringLiteral("-o"), QStringLiteral("remount,ro"), QStringLiteral("tmpfs"), m_folder })
            == 0;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

// The real tools and a destination that cannot take the book: the reason
// says so, the earlier result stays and no temporary name is left behind.
class RunTroubleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void destinationThatCannotTakeTheBook_data();
    void destinationThatCannotTakeTheBook();
    void fullWorkFolderIsSaidPlainly();

private:
    QTemporaryDir m_root;
    QString m_document;
};

void RunTroubleTest::initTestCase()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    QVERIFY(m_root.isValid());
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("sources"))));
    m_document = makeColourDjVu(m_root.filePath(QStringLiteral("sources")), 3, QStringLiteral("book"));
    QVERIFY(!m_document.isEmpty());
}

void RunTroubleTest::destinationThatCannotTakeTheBook_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full") << false << "the destination folder OUT is full";
    QTest::newRow("read-only") << true << "the destination is not writable";
}

void RunTroubleTest::destinationThatCannotTakeTheBook()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    // The data tag gives each row its own folder, so the two rows never mount on the same path.
    const QString out = m_root.filePath(QStringLiteral("out-%1").arg(QTest::currentDataTag()));
    // OUT in the expected reason stands for the destination path.
    reason.replace(QStringLiteral("OUT"), out);
    SmallMount mount(out);
    if (!mount.isMounted())
        QSKIP("a small file system cannot be mounted here");
    QVERIFY(writeFile(out + QStringLiteral("/book.mobi"), "an older result"));
    // What is left of the file system is far less than the book needs.
    QVERIFY(writeFile(out + QStringLiteral("/filler"), QByteArray(60 * 1024 - 4096, 'x'))
        || QFileInfo(out + QStringLiteral("/filler")).size() > 0);
    if (readOnly)
        QVERIFY(mount.makeReadOnly());
    const QString work = m_root.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    // TEMP goes to a roomy work folder outside the mount, so only the destination lacks room or
    // write access.
    QVERIFY(QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("TEMP", QFile::encodeName(work));
    FakeConversionHost host;
    host.folderText = out;
    host.list.items << m_document;
    ConversionRun run(host);

    run.run();

    // Exactly one report, failed, with the reason naming the folder. The older book and the filler
    // are the only entries left, and the work folder is empty.
    QCOMPARE(host.reports.size(), 1);
    QCOMPARE(host.reports.first().state, ItemReport::State::Failed);
    QCOMPARE(host.reports.first().reason, reason);
    QCOMPARE(readFile(out + QStringLiteral("/book.mobi")), QByteArray("an older result"));
    QCOMPARE(conversionTreeEntries(out), QStringList({ "book.mobi", "filler" }));
    QCOMPARE(conversionTreeEntries(work), QStringList());
}

// A work folder with no room left: every document fails with the plain
// reason naming the folder, and no error report shows.
void RunTroubleTest::fullWorkFolderIsSaidPlainly()
{
    const QString work = m_root.filePath(QStringLiteral("full-work"));
    // Owner-only mode on the mount's root, besides the 64 KiB size.
    SmallMount mount(work, QStringLiteral("size=64k,mode=0700"));
    if (!mount.isMounted())
        QSKIP("a small file system cannot be mounted here");
    QFile filler(work + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // Writes and flushes 4096-byte blocks until a write or flush fails, which leaves the file
    // system without room.
    while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) { }
    filler.close();
    const QString out = m_root.filePath(QStringLiteral("out-roomy"));
    QVERIFY(QDir().mkpath(out));
    qputenv("TEMP", QFile::encodeName(work));
    FakeConversionHost host;
    host.folderText = out;
    host.list.items << m_document << m_document;
    ConversionRun run(host);

    run.run();

    // Both rows fail with the same reason naming the work folder. No error report is shown, only
    // the filler stays in the work folder, and nothing reaches the output folder.
    QCOMPARE(host.reports.size(), 2);
    for (const ItemReport &report : std::as_const(host.reports))
        QCOMPARE(report.reason, QStringLiteral("the work folder %1 is full").arg(work));
    QCOMPARE(host.dialogsState.errorReports, QStringList());
    QCOMPARE(conversionTreeEntries(work), QStringList({ "filler" }));
    QCOMPARE(conversionTreeEntries(out), QStringList());
}

QTEST_GUILESS_MAIN(RunTroubleTest)
#include "test_runtrouble.moc"

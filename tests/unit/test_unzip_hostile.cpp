// A ZIP file is outside input. Whatever it holds and whatever the options,
// nothing beside or above the target folder may change, and every refusal
// or damaged entry makes Unzip answer false with a message and no partial
// file.
#include "support/filecontents.h"
#include "support/ziparchivebuilder.h"
#include "support/zipbytes.h"
#include "support/zipsentineltree.h"
#include "unzip/cunzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

// The outcome of one Unzip call: its return value and, in order, every text the component sent
// with Progress.
struct Run {
    bool result = false;
    QStringList messages;
};

// Runs one extraction with a fresh component. By default it keeps folder names, leaves spaces as
// they are and does not overwrite. Only Progress is connected, so no handler answers prompts or
// password requests.
Run unzipInto(const QString &zipPath, const QString &folder, bool useFolderNames = true, bool spaceToUnderScore = false,
    bool overwrite = false)
{
    cUnzip unzip;
    Run run;
    QObject::connect(&unzip, &cUnzip::Progress, [&run](qint32, const QString &text) { run.messages.append(text); });
    unzip.setZipFile(zipPath);
    unzip.setUseFolderNames(useFolderNames);
    unzip.setSpaceToUnderScore(spaceToUnderScore);
    unzip.setOverwriteExisting(overwrite);
    unzip.setUnzipFolder(folder);
    run.result = unzip.Unzip();
    return run;
}

// Everything under the folder, relative, links and hidden files included.
QStringList treeOf(const QString &folder)
{
    // Links are marked with "@" and folders with "/". A folder reached through a link is not
    // entered, so a link out of the tree cannot pull the outside into the listing.
    QStringList names;
    QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        names.append(info.fileName() + (info.isSymLink() ? "@" : info.isDir() ? "/" : ""));
        if (info.isDir() && !info.isSymLink()) {
            const QStringList inner = treeOf(info.filePath());
            for (const QString &name : inner)
                names.append(info.fileName() + "/" + name);
        }
    }
    // Sorted, so the comparisons do not depend on the order in which the file system lists
    // entries.
    names.sort();
    return names;
}

// At least 200000 bytes of repetitive lines: a deflated copy is far smaller, and there is enough
// data to corrupt, understate or cut in half.
QByteArray bigText()
{
    QByteArray text;
    for (int i = 0; text.size() < 200000; ++i)
        text += "line " + QByteArray::number(i) + " of a long compressible text\n";
    return text;
}

} // namespace

class TestUnzipHostile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();
    void symbolicLinkEntryIsNotCreated();
    void existingLinksAreNotWrittenThrough();
    void specialPermissionBitsAreDropped_data();
    void specialPermissionBitsAreDropped();
    void damagedEntriesLeaveNoFile_data();
    void damagedEntriesLeaveNoFile();
    void truncatedArchiveFails();
};

// Each row names one entry that would land outside the target folder. They do it through parent
// steps, absolute, drive or share paths, names of dots and spaces, or a flattened name that
// becomes ".." or ".". The two flags are the options the archive is unzipped with.
void TestUnzipHostile::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("useFolderNames");
    QTest::addColumn<bool>("spaceToUnderScore");

    const ZipSentinelTree probe; // only for the absolute forms' shape
    QTest::newRow("parent") << "../beside.txt" << true << false;
    QTest::newRow("grandparent") << "../../sentinel.txt" << true << false;
    QTest::newRow("inner parent") << "a/../../beside.txt" << true << false;
    QTest::newRow("backslash parent") << "..\\beside.txt" << true << false;
    QTest::newRow("backslash inner parent") << "a\\..\\..\\beside.txt" << true << false;
    QTest::newRow("absolute") << "/SENTINEL" << true << false;
    QTest::newRow("backslash absolute") << "\\SENTINEL" << true << false;
    QTest::newRow("network share") << "\\\\server\\share\\sentinel.txt" << true << false;
    QTest::newRow("drive letter") << "C:/sentinel.txt" << true << false;
    QTest::newRow("drive relative") << "C:sentinel.txt" << true << false;
    QTest::newRow("windows trailing dots") << "... /beside.txt" << true << false;
    QTest::newRow("dots and spaces") << ". ./beside.txt" << true << false;
    QTest::newRow("parent with spaces to underscores") << "../beside.txt" << true << true;
    QTest::newRow("flattened to parent") << "a/.." << false << false;
    QTest::newRow("flattened to parent, backslash") << "a\\.." << false << false;
    QTest::newRow("flattened to dot") << "a/." << false << true;
    QTest::newRow("flattened traversal") << "../../sentinel.txt" << false << false;
}

void TestUnzipHostile::unsafeNamesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, useFolderNames);
    QFETCH(bool, spaceToUnderScore);
    ZipSentinelTree tree;
    QVERIFY(tree.isValid());
    // The absolute forms aim at the real sentinel file of this tree.
    const QString sentinel = tree.sentinelFile();
    // SENTINEL becomes the sentinel's full path without its first character, since the row already
    // begins with a slash or backslash. A row that begins with a backslash then has all its
    // slashes turned to backslashes.
    name.replace("SENTINEL", sentinel.mid(1));
    if (name.startsWith('\\'))
        name.replace('/', '\\');
    const QString zipPath = tree.archivePath("hostile.zip");
    ZipArchiveBuilder builder(zipPath);
    // good.txt is checked after the run: a refused entry makes Unzip return false without removing
    // what was already written.
    QVERIFY(builder.addFile("good.txt", "good\n").addFile(name, "EVIL\n").write());
    const auto before = tree.snapshotOutsideTarget();

    // Overwriting is on, so no existing file can be what stops the write.
    const Run run = unzipInto(zipPath, tree.targetFolder(), useFolderNames, spaceToUnderScore, true);

    QVERIFY(!run.result);
    QCOMPARE(tree.snapshotOutsideTarget(), before);
    // Exactly one message may contain "refused", the one for the hostile entry. The joined
    // messages are shown if the check fails.
    QVERIFY2(run.messages.filter("refused").size() == 1, qPrintable(run.messages.join(" | ")));
    QCOMPARE(readFile(QDir(tree.targetFolder()).filePath("good.txt")), QByteArray("good\n"));
}

// The classic two-step escape: a link to the outside, then a file "through"
// it.
void TestUnzipHostile::symbolicLinkEntryIsNotCreated()
{
    ZipSentinelTree tree;
    const QString zipPath = tree.archivePath("link.zip");
    ZipArchiveBuilder builder(zipPath);
    // One link points at the tree's root and another at the sentinel, and the third entry's path
    // runs through the first link's name.
    builder.addSymbolicLink("escape", tree.root())
        .addSymbolicLink("sentinel-link", tree.sentinelFile())
        .addFile("escape/sentinel.txt", "EVIL\n");
    QVERIFY(builder.write());
    const auto before = tree.snapshotOutsideTarget();

    const Run run = unzipInto(zipPath, tree.targetFolder(), true, false, true);

    QVERIFY(!run.result);
    QCOMPARE(tree.snapshotOutsideTarget(), before);
    // Neither link is created, and the file entry is written into an ordinary folder named escape
    // inside the target.
    QCOMPARE(treeOf(tree.targetFolder()), QStringList({ "escape/", "escape/sentinel.txt" }));
    // One message for each link entry.
    QCOMPARE(run.messages.filter("symbolic link").size(), 2);
}

void TestUnzipHostile::existingLinksAreNotWrittenThrough()
{
    ZipSentinelTree tree;
    QDir target(tree.targetFolder());
    QVERIFY(target.mkpath("."));
    // These links are in the target before the run: one points to the sentinel file, the other to
    // the tree's root.
    QVERIFY(QFile::link(tree.sentinelFile(), target.filePath("file-link.txt")));
    QVERIFY(QFile::link(tree.root(), target.filePath("folder-link")));
    const QString zipPath = tree.archivePath("through.zip");
    ZipArchiveBuilder builder(zipPath);
    builder.addFile("file-link.txt", "EVIL\n").addFile("folder-link/sentinel.txt", "EVIL\n");
    QVERIFY(builder.write());
    const auto before = tree.snapshotOutsideTarget();

    const Run run = unzipInto(zipPath, tree.targetFolder(), true, false, true);

    QVERIFY(!run.result);
    QCOMPARE(tree.snapshotOutsideTarget(), before);
    // Replacing puts a file where the link was, it never writes to the link's target.
    QVERIFY(!QFileInfo(target.filePath("file-link.txt")).isSymLink());
    QCOMPARE(readFile(target.filePath("file-link.txt")), QByteArray("EVIL\n"));
    // The folder link is left in place, its entry is not written through it, and the run reports
    // failure.
    QVERIFY(QFileInfo(target.filePath("folder-link")).isSymLink());
}

void TestUnzipHostile::specialPermissionBitsAreDropped_data()
{
    QTest::addColumn<uint>("stored");
    QTest::addColumn<uint>("expected");
    // Only the set-user-id, set-group-id and sticky bits are removed; the owner, group and other
    // bits stored in the archive are kept.
    QTest::newRow("set-user-id") << 04755u << 0755u;
    QTest::newRow("set-group-id") << 02750u << 0750u;
    QTest::newRow("sticky") << 01777u << 0777u;
    QTest::newRow("all special bits") << 07711u << 0711u;
}

void TestUnzipHostile::specialPermissionBitsAreDropped()
{
    QFETCH(uint, stored);
    QFETCH(uint, expected);
    ZipSentinelTree tree;
    const QString zipPath = tree.archivePath("modes.zip");
    ZipArchiveBuilder builder(zipPath);
    QVERIFY(builder.addFile("tool", "#!/bin/sh\n", stored).write());
    const auto before = tree.snapshotOutsideTarget();

    QVERIFY(unzipInto(zipPath, tree.targetFolder()).result);
    QCOMPARE(tree.snapshotOutsideTarget(), before);

    // The mask keeps all twelve permission bits, special ones included, so a special bit left set
    // would fail the comparison.
    struct stat info { };
    QVERIFY(stat(QFile::encodeName(QDir(tree.targetFolder()).filePath("tool")).constData(), &info) == 0);
    QCOMPARE(uint(info.st_mode & 07777), expected);
}

// Each row damages sub/victim.txt in one way: corrupted deflated or stored data, an understated
// size, a wrong password, or a cancelled password request.
void TestUnzipHostile::damagedEntriesLeaveNoFile_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("stored");
    QTest::newRow("deflated data corrupted") << "corrupt" << false;
    QTest::newRow("stored data corrupted (CRC mismatch)") << "corrupt" << true;
    QTest::newRow("deflated, more data than declared") << "understate" << false;
    QTest::newRow("wrong password") << "password" << false;
    QTest::newRow("password refused") << "refuse" << false;
}

void TestUnzipHostile::damagedEntriesLeaveNoFile()
{
    QFETCH(QString, damage);
    QFETCH(bool, stored);
    ZipSentinelTree tree;
    const QString zipPath = tree.archivePath("damaged.zip");
    ZipArchiveBuilder builder(zipPath);
    builder.addFile("before.txt", "intact\n");
    if (damage == "password" || damage == "refuse")
        builder.addEncrypted("sub/victim.txt", bigText(), "right password");
    else
        builder.addFile("sub/victim.txt", bigText(), 0644,
            stored ? ZipArchiveBuilder::Method::Stored : ZipArchiveBuilder::Method::Deflated);
    builder.addFile("after.txt", "intact\n");
    QVERIFY(builder.write());
    if (damage == "corrupt")
        QVERIFY(ZipBytes::corruptData(zipPath, "sub/victim.txt"));
    if (damage == "understate")
        QVERIFY(ZipBytes::understateSize(zipPath, "sub/victim.txt", 1000));
    const auto before = tree.snapshotOutsideTarget();

    cUnzip unzip;
    QStringList messages;
    connect(&unzip, &cUnzip::Progress, [&messages](qint32, const QString &text) { messages.append(text); });
    // The handler never gives the password the entry was encrypted with, and for "refuse" it also
    // cancels.
    connect(&unzip, &cUnzip::PasswordRequest, [&damage](QString &password, bool &cancel) {
        password = "wrong password";
        cancel = damage == "refuse";
    });
    unzip.setZipFile(zipPath);
    unzip.setUseFolderNames(true);
    unzip.setUnzipFolder(tree.targetFolder());

    QVERIFY(!unzip.Unzip());
    QVERIFY2(!messages.filter("error").isEmpty(), qPrintable(messages.join(" | ")));
    // The damaged entry leaves its folder but no file, not even a partial one, while the entries
    // before and after it are extracted.
    QCOMPARE(treeOf(tree.targetFolder()), QStringList({ "after.txt", "before.txt", "sub/" }));
    QCOMPARE(tree.snapshotOutsideTarget(), before);
}

void TestUnzipHostile::truncatedArchiveFails()
{
    ZipSentinelTree tree;
    const QString zipPath = tree.archivePath("truncated.zip");
    ZipArchiveBuilder builder(zipPath);
    builder.addFile("a.txt", bigText()).addFile("b.txt", bigText());
    QVERIFY(builder.write());
    // Cutting the file in half drops the archive's end, where a ZIP keeps its central directory.
    // The run must fail before anything is written.
    QVERIFY(ZipBytes::truncate(zipPath, QFileInfo(zipPath).size() / 2));
    const auto before = tree.snapshotOutsideTarget();

    const Run run = unzipInto(zipPath, tree.targetFolder());

    QVERIFY(!run.result);
    QVERIFY(!run.messages.filter("cannot open archive").isEmpty());
    QVERIFY(treeOf(tree.targetFolder()).isEmpty());
    QCOMPARE(tree.snapshotOutsideTarget(), before);
}

QTEST_GUILESS_MAIN(TestUnzipHostile)
#include "test_unzip_hostile.moc"

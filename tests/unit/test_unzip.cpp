// Extraction through the component and the real unzip library: the
// deployment path first, then what the options change.
#include "platform/runtimeerror.h"
#include "support/filecontents.h"
#include "support/ziparchivebuilder.h"
#include "support/zipbytes.h"
#include "support/zipsentineltree.h"
#include "unzip/cunzip.h"
#include "unzip/munzip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

namespace {

// Fills a buffer from a fixed linear congruential sequence, so each seed always gives the same
// bytes but compression finds no runs to shrink. With seed 7, the first step gives 7 × 1664525 +
// 1013904223 = 1025555898.
QByteArray incompressible(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Only the top byte of each step is kept, because the low bits of this kind of sequence
        // repeat in short cycles. For 1025555898 that byte is 61.
        bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// Everything under the folder, relative, folders marked with "/".
QStringList treeOf(const QString &folder)
{
    // Lists the folder as paths relative to it, with folders ending in "/". A folder that does not
    // exist lists nothing, so a test can compare against an empty list to mean that nothing was
    // extracted.
    QStringList names;
    const auto entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        names.append(info.fileName() + (info.isDir() ? "/" : ""));
        if (info.isDir()) {
            // Recurses into each subfolder and prefixes its names with the subfolder's own name,
            // so "deep/a b.txt" inside "my docs" becomes "my docs/deep/a b.txt".
            const QStringList inner = treeOf(info.filePath());
            for (const QString &name : inner)
                names.append(info.fileName() + "/" + name);
        }
    }
    // Sorting the merged list puts a folder just before its contents ("a/" sorts before
    // "a/first.txt"), so comparisons do not depend on directory enumeration order.
    names.sort();
    return names;
}

void setModified(const QString &path, qint64 secondsSinceEpoch)
{
    // Sets access and modification time to the same value. The utime result is not checked, so a
    // failure would only show up later as a wrong timestamp comparison.
    const utimbuf times { static_cast<time_t>(secondsSinceEpoch), static_cast<time_t>(secondsSinceEpoch) };
    utime(QFile::encodeName(path).constData(), &times);
}

// Two archive timestamps two years apart. The newer-only test gives the disk files the midpoint,
// so one archive entry is older than its disk copy and one is newer.
constexpr qint64 Year2020 = 1577880000;
constexpr qint64 Year2022 = 1641038400;

} // namespace

// Each private slot runs as one test, and a slot ending in _data feeds the same-named slot one row
// at a time through QFETCH.
class TestUnzip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deploymentPathExtractsWholeTreeWithExecutableBits();
    void folderOptionsShapeTheTree_data();
    void folderOptionsShapeTheTree();
    void testZipChecksWithoutWriting();
    void lineEndsAreConvertedInTextOnly();
    void extractOnlyNewerKeepsNewerFiles();
    void collidingNamesFollowTheOverwriteOptions_data();
    void collidingNamesFollowTheOverwriteOptions();
    void passwordIsAskedOnceAndRemembered_data();
    void passwordIsAskedOnceAndRemembered();
    void spacesOnlyPasswordIsRefusedOncePerCall();
    void cancelStopsTheRun();
    void messageLevelFiltersMessages_data();
    void messageLevelFiltersMessages();
    void includeNamesFollowCaseSensitivity_data();
    void includeNamesFollowCaseSensitivity();
    void handlerErrorsDoNotCrossTheLibrary();
};

// The way tool deployment unpacks the converter: nothing but ZipFile,
// UseFolderNames and UnzipFolder, into a folder that does not exist yet.
void TestUnzip::deploymentPathExtractsWholeTreeWithExecutableBits()
{
    QTemporaryDir work;
    const QString zipPath = work.filePath("calibre.zip");
    // Random-looking content that is stored rather than deflated, so the extracted file must match
    // the archive byte for byte, with no compression in between.
    const QByteArray library = incompressible(300000, 7);
    ZipArchiveBuilder builder(zipPath);
    builder.addFolder("calibre/")
        .addFile("calibre/ebook-convert", "#!/bin/sh\nexec true\n", 0755)
        .addFile("calibre/lib/libcalibre.so", library, 0644, ZipArchiveBuilder::Method::Stored)
        .addFile("calibre/lib/python/deep/module.py", QByteArray(100000, 'p'), 0640)
        .addFolder("calibre/empty/")
        .addFile("README", "top level\n", 0444);
    QVERIFY(builder.write());

    cUnzip unzip;
    unzip.setZipFile(work.filePath("calibre.zip"));
    unzip.setUseFolderNames(true);
    // The target folder is not created first; Unzip has to create it along with every folder
    // inside.
    unzip.setUnzipFolder(work.filePath("calibre"));
    QVERIFY(unzip.Unzip());

    const QDir target(work.filePath("calibre"));
    const QFileInfo launcher(target.filePath("calibre/ebook-convert"));
    QVERIFY(launcher.isFile());
    // The mask 0x7077 keeps the owner, group and other bits and drops Qt's current-user bits,
    // which depend on who runs the test. Mode 0755 maps to owner rwx, group r-x and other r-x.
    QCOMPARE(launcher.permissions() & 0x7077,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    QCOMPARE(readFile(target.filePath("calibre/lib/libcalibre.so")), library);
    QCOMPARE(readFile(target.filePath("calibre/lib/python/deep/module.py")), QByteArray(100000, 'p'));
    QVERIFY(QFileInfo(target.filePath("calibre/empty")).isDir());
    QCOMPARE(readFile(target.filePath("README")), QByteArray("top level\n"));
    // README was archived as 0444, so the extracted file must not be writable by its owner.
    QVERIFY(!QFileInfo(target.filePath("README")).permissions().testFlag(QFile::WriteOwner));
    // module.py was archived as 0640, so others must get no read bit.
    QVERIFY(!QFileInfo(target.filePath("calibre/lib/python/deep/module.py")).permissions().testFlag(QFile::ReadOther));
}

void TestUnzip::folderOptionsShapeTheTree_data()
{
    QTest::addColumn<bool>("useFolderNames");
    QTest::addColumn<bool>("spaceToUnderScore");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("folders kept") << true << false
                                  << QStringList { "my docs/", "my docs/deep/", "my docs/deep/a b.txt", "top.txt" };
    // Without folder names, the "my docs/" folder entry produces nothing and the nested file lands
    // directly in the target.
    QTest::newRow("flattened") << false << false << QStringList { "a b.txt", "top.txt" };
    QTest::newRow("spaces to underscores")
        << true << true << QStringList { "my_docs/", "my_docs/deep/", "my_docs/deep/a_b.txt", "top.txt" };
    QTest::newRow("flattened, underscores") << false << true << QStringList { "a_b.txt", "top.txt" };
}

void TestUnzip::folderOptionsShapeTheTree()
{
    QFETCH(bool, useFolderNames);
    QFETCH(bool, spaceToUnderScore);
    QFETCH(QStringList, tree);
    QTemporaryDir work;
    ZipArchiveBuilder builder(work.filePath("a.zip"));
    QVERIFY(builder.addFolder("my docs/").addFile("my docs/deep/a b.txt", "x").addFile("top.txt", "y").write());

    cUnzip unzip;
    unzip.setZipFile(work.filePath("a.zip"));
    unzip.setUseFolderNames(useFolderNames);
    unzip.setSpaceToUnderScore(spaceToUnderScore);
    unzip.setUnzipFolder(work.filePath("out"));
    QVERIFY(unzip.Unzip());
    QCOMPARE(treeOf(work.filePath("out")), tree);
}

void TestUnzip::testZipChecksWithoutWriting()
{
    QTemporaryDir work;
    const QString zipPath = work.filePath("t.zip");
    ZipArchiveBuilder builder(zipPath);
    QVERIFY(builder.addFile("a.txt", QByteArray(5000, 'a')).addFile("b.bin", incompressible(5000, 3)).write());
    cUnzip unzip;
    QStringList messages;
    // Every Progress message is collected; the check below counts the lines that contain "OK".
    connect(&unzip, &cUnzip::Progress, [&messages](qint32, const QString &text) { messages.append(text); });
    unzip.setZipFile(zipPath);
    unzip.setTestZip(true);
    unzip.setUnzipFolder(work.filePath("out"));

    QVERIFY(unzip.Unzip());
    // Two entries are tested, so exactly two messages mention OK.
    QCOMPARE(messages.filter("OK").size(), 2);
    // Test mode must not even create the output folder.
    QVERIFY(!QFileInfo::exists(work.filePath("out")));

    // After the data of b.bin is damaged, the second run on the same cUnzip object must fail. Its
    // earlier settings, including test mode, still apply.
    QVERIFY(ZipBytes::corruptData(zipPath, "b.bin"));
    QVERIFY(!unzip.Unzip());
    QVERIFY(!QFileInfo::exists(work.filePath("out")));
}

void TestUnzip::lineEndsAreConvertedInTextOnly()
{
    QTemporaryDir work;
    // Long enough that a CR LF pair falls across two read chunks.
    QByteArray text;
    // The loop stops once the text has 600000 bytes, 100000 lines of six bytes each, which is long
    // enough to span more than one read chunk.
    while (text.size() < 600000)
        text += "line\r\n";
    // The explicit length of 12 keeps the embedded NUL byte and the data after it in the array.
    const QByteArray binary = QByteArray("bin\r\n\0data\r\n", 12);
    ZipArchiveBuilder builder(work.filePath("t.zip"));
    QVERIFY(builder.addFile("text.txt", text).addFile("binary.dat", binary).write());
    cUnzip unzip;
    unzip.setZipFile(work.filePath("t.zip"));
    unzip.setConvertCRToCRLF(true);
    unzip.setUnzipFolder(work.path());

    QVERIFY(unzip.Unzip());
#ifdef Q_OS_WIN
    QCOMPARE(readFile(work.filePath("text.txt")), text);
#else
    // Away from Windows, every CR LF pair in the text entry becomes LF, including any pair split
    // across two chunks.
    QCOMPARE(readFile(work.filePath("text.txt")), QByteArray(text).replace("\r\n", "\n"));
#endif
    // The binary entry comes out unchanged even with conversion enabled.
    QCOMPARE(readFile(work.filePath("binary.dat")), binary);
}

void TestUnzip::extractOnlyNewerKeepsNewerFiles()
{
    QTemporaryDir work;
    ZipArchiveBuilder builder(work.filePath("u.zip"));
    // setModified applies to the file added just before it, so old.txt carries Year2020 and
    // new.txt carries Year2022.
    builder.addFile("old.txt", "archive").setModified(Year2020).addFile("new.txt", "archive").setModified(Year2022);
    builder.addFile("missing.txt", "archive");
    QVERIFY(builder.write());
    for (const char *name : { "old.txt", "new.txt" }) {
        QFile file(work.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("disk");
        file.close();
        // The disk copies get the midpoint, (1577880000 + 1641038400) / 2 = 1609459200, which is
        // later than old.txt in the archive and earlier than new.txt.
        setModified(file.fileName(), (Year2020 + Year2022) / 2);
    }
    cUnzip unzip;
    unzip.setZipFile(work.filePath("u.zip"));
    unzip.setExtractOnlyNewer(true);
    unzip.setUnzipFolder(work.path());

    QVERIFY(unzip.Unzip());
    // The archive copy of old.txt is older than the file on disk, so the disk content stays.
    QCOMPARE(readFile(work.filePath("old.txt")), QByteArray("disk"));
    QCOMPARE(readFile(work.filePath("new.txt")), QByteArray("archive"));
    // No disk copy exists, so the newer-only option does not block this entry.
    QCOMPARE(readFile(work.filePath("missing.txt")), QByteArray("archive"));
    // The replaced file takes the archive's timestamp rather than the time of extraction.
    QCOMPARE(QFileInfo(work.filePath("new.txt")).lastModified().toSecsSinceEpoch(), Year2022);
}

// Repeated names and names that differ only in letter case meet the earlier
// file as an existing one, on every platform.
void TestUnzip::collidingNamesFollowTheOverwriteOptions_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("prompt");
    // Answers that are not negative are written back into the response by the handler; the prompts
    // column counts how often it was called.
    QTest::addColumn<int>("answer"); // -1: no handler
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<int>("prompts");
    QTest::newRow("overwrite") << true << false << -1 << QByteArray("second") << 0;
    QTest::newRow("neither: first kept") << false << false << -1 << QByteArray("first") << 0;
    QTest::newRow("prompt, no handler") << false << true << -1 << QByteArray("first") << 0;
    // Leaving the response at its initial 100 keeps the existing file and asks again at the next
    // collision.
    QTest::newRow("prompt, answer left at 100") << false << true << 100 << QByteArray("first") << 2;
    QTest::newRow("prompt, yes") << false << true << 102 << QByteArray("second") << 2;
    // Answering 103 once overwrites both collisions without a second prompt; 104 likewise keeps
    // the first file for both.
    QTest::newRow("prompt, all") << false << true << 103 << QByteArray("second") << 1;
    QTest::newRow("prompt, none") << false << true << 104 << QByteArray("first") << 1;
}

void TestUnzip::collidingNamesFollowTheOverwriteOptions()
{
    QFETCH(bool, overwrite);
    QFETCH(bool, prompt);
    QFETCH(int, answer);
    QFETCH(QByteArray, kept);
    QFETCH(int, prompts);
    ZipSentinelTree tree;
    const QString zipPath = tree.archivePath("c.zip");
    ZipArchiveBuilder builder(zipPath);
    // The two names differ only in letter case, so the second must hit the first as an existing
    // file on every platform.
    builder.addFile("dir/Readme.txt", "first").addFile("dir/README.txt", "second");
    // The placeholder name has the same length as "repeat.txt", so renaming it in the raw bytes
    // changes no sizes or offsets in the archive.
    builder.addFile("repeat.txt", "first").addFile("xxxxxx.txt", "second");
    QVERIFY(builder.write());
    QVERIFY(ZipBytes::renameEntry(zipPath, "xxxxxx.txt", "repeat.txt"));

    cUnzip unzip;
    QStringList asked;
    if (answer >= 0)
        connect(&unzip, &cUnzip::OverwritePrompt, [&](const QString &name, qint32 &response) {
            // Each prompt must arrive with the response preset to 100.
            QCOMPARE(response, 100);
            asked.append(name);
            response = answer;
        });
    unzip.setZipFile(zipPath);
    unzip.setUseFolderNames(true);
    unzip.setOverwriteExisting(overwrite);
    unzip.setPromptToOverwrite(prompt);
    unzip.setUnzipFolder(tree.targetFolder());
    // Comparing this snapshot after the run proves that nothing was written outside the target
    // folder.
    const auto before = tree.snapshotOutsideTarget();

    QVERIFY(unzip.Unzip());
    const QDir target(tree.targetFolder());
    // Only the first spelling, Readme.txt, appears on disk; a file the second entry overwrites
    // keeps that name.
    QCOMPARE(treeOf(target.path()), QStringList({ "dir/", "dir/Readme.txt", "repeat.txt" }));
    QCOMPARE(readFile(target.filePath("dir/Readme.txt")), kept);
    QCOMPARE(readFile(target.filePath("repeat.txt")), kept);
    QCOMPARE(tree.snapshotOutsideTarget(), before);
    QCOMPARE(asked.size(), prompts);
    if (prompts == 2)
        QCOMPARE(asked, QStringList({ "dir\\README.txt", "repeat.txt" }));
}

void TestUnzip::passwordIsAskedOnceAndRemembered_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("plain") << "secret" << QByteArray("secret");
    QTest::newRow("spaces around are trimmed") << "  secret  " << QByteArray("secret");
    QTest::newRow("non-ASCII, every byte counts") << QString::fromUtf8("pässwörd€") << QByteArray("pässwörd€");
    // Setting the first three characters to "abc" keeps the string from being one repeated letter,
    // so a wrong cut at either end would change the bytes.
    const QString longAnswer = QString(300, u'k').replace(0, 3, "abc");
    // The archive is encrypted with the first 254 bytes, so extraction succeeds only if the
    // library receives exactly that prefix.
    QTest::newRow("300 characters reach the library as 254 bytes") << longAnswer << longAnswer.left(254).toUtf8();
}

void TestUnzip::passwordIsAskedOnceAndRemembered()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, password);
    QTemporaryDir work;
    ZipArchiveBuilder builder(work.filePath("p.zip"));
    builder.addEncrypted("one.txt", "first secret", password).addFile("plain.txt", "open");
    builder.addEncrypted("two.txt", "second secret", password);
    QVERIFY(builder.write());
    cUnzip unzip;
    int requests = 0;
    connect(&unzip, &cUnzip::PasswordRequest, [&](QString &given, bool &cancel) {
        // The request starts with an empty answer and cancel set to false.
        QVERIFY(given.isEmpty());
        QVERIFY(!cancel);
        ++requests;
        given = answer;
    });
    unzip.setZipFile(work.filePath("p.zip"));
    unzip.setUnzipFolder(work.path());

    QVERIFY(unzip.Unzip());
    // A single request covers both encrypted entries, so the first answer is remembered for the
    // rest of the run.
    QCOMPARE(requests, 1);
    QCOMPARE(readFile(work.filePath("one.txt")), QByteArray("first secret"));
    QCOMPARE(readFile(work.filePath("two.txt")), QByteArray("second secret"));
}

void TestUnzip::spacesOnlyPasswordIsRefusedOncePerCall()
{
    QTemporaryDir work;
    ZipArchiveBuilder builder(work.filePath("p.zip"));
    builder.addEncrypted("one.txt", "1", "pw").addFile("plain.txt", "open").addEncrypted("two.txt", "2", "pw");
    QVERIFY(builder.write());
    cUnzip unzip;
    int requests = 0;
    connect(&unzip, &cUnzip::PasswordRequest, [&requests](QString &given, bool &) {
        ++requests;
        // A password made only of spaces is empty after trimming.
        given = "    ";
    });
    unzip.setZipFile(work.filePath("p.zip"));
    unzip.setUnzipFolder(work.filePath("out"));

    // The run fails, yet the unencrypted plain.txt is still extracted.
    QVERIFY(!unzip.Unzip());
    QCOMPARE(requests, 1);
    QCOMPARE(treeOf(work.filePath("out")), QStringList({ "plain.txt" }));
    QVERIFY(!unzip.Unzip());
    // The refusal is not remembered between calls; the second Unzip asks again.
    QCOMPARE(requests, 2);
}

void TestUnzip::cancelStopsTheRun()
{
    QTemporaryDir work;
    ZipArchiveBuilder builder(work.filePath("s.zip"));
    QVERIFY(builder.addFile("a/first.txt", "1").addFile("a/second.txt", "2").addFile("third.txt", "3").write());
    cUnzip unzip;
    QStringList seen;
    // The handler sees each entry's name before extraction; setting cancel on second.txt stops the
    // run before that file is written and before third.txt is reached.
    connect(&unzip, &cUnzip::Cancel, [&seen](const QString &text, bool &cancel) {
        QVERIFY(!cancel);
        seen.append(text);
        cancel = text.endsWith("second.txt");
    });
    unzip.setZipFile(work.filePath("s.zip"));
    unzip.setUseFolderNames(true);
    unzip.setUnzipFolder(work.filePath("out"));

    QVERIFY(!unzip.Unzip());
    QCOMPARE(seen, QStringList({ "a\\first.txt", "a\\second.txt" }));
    // The folder "a/" already exists from first.txt when the cancel arrives.
    QCOMPARE(treeOf(work.filePath("out")), QStringList({ "a/", "a/first.txt" }));
}

void TestUnzip::messageLevelFiltersMessages_data()
{
    QTest::addColumn<qint32>("level");
    QTest::addColumn<QStringList>("expected");
    const QString progress = "  inflating: new.txt";
    const QString warning = "exists, kept: kept.txt";
    // The "../out.txt" entry is refused because it climbs above the target, and that refusal alone
    // makes Unzip return false.
    const QString error = "error: refused ..\\out.txt: a folder step \"..\" would leave the target folder";
    QTest::newRow("0: everything") << 0 << QStringList { warning, progress, error };
    QTest::newRow("negative: everything") << -3 << QStringList { warning, progress, error };
    // Level 1 drops progress lines; level 2 and anything above leave only errors. Levels 0 and
    // below pass everything.
    QTest::newRow("1: warnings and errors") << 1 << QStringList { warning, error };
    QTest::newRow("2: errors only") << 2 << QStringList { error };
    QTest::newRow("9: errors only") << 9 << QStringList { error };
}

void TestUnzip::messageLevelFiltersMessages()
{
    QFETCH(qint32, level);
    QFETCH(QStringList, expected);
    QTemporaryDir work;
    ZipArchiveBuilder builder(work.filePath("m.zip"));
    QVERIFY(builder.addFile("kept.txt", "archive").addFile("new.txt", "archive").addFile("../out.txt", "x").write());
    QFile existing(work.filePath("out/kept.txt"));
    // An existing, empty kept.txt in the target, with overwriting off, produces the warning
    // message.
    QVERIFY(QDir().mkpath(work.filePath("out")) && existing.open(QIODevice::WriteOnly));
    existing.close();
    cUnzip unzip;
    QStringList messages;
    connect(&unzip, &cUnzip::Progress, [&messages](qint32, const QString &text) { messages.append(text); });
    unzip.setZipFile(work.filePath("m.zip"));
    unzip.setMessageLevel(level);
    unzip.setUnzipFolder(work.filePath("out"));

    QVERIFY(!unzip.Unzip());
    QCOMPARE(messages, expected);
}

void TestUnzip::includeNamesFollowCaseSensitivity_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("extracted");
    QTest::newRow("insensitive, other case") << false << "DIR/File.TXT" << true;
    QTest::newRow("insensitive, backslashes") << false << "dir\\file.txt" << true;
    QTest::newRow("sensitive, same case") << true << "dir/file.txt" << true;
    QTest::newRow("sensitive, other case") << true << "DIR/File.TXT" << false;
}

// The component passes the names Directory found; other callers of the
// binding may pass their own spelling.
void TestUnzip::includeNamesFollowCaseSensitivity()
{
    QFETCH(bool, caseSensitive);
    QFETCH(QString, name);
    QFETCH(bool, extracted);
    QTemporaryDir work;
    ZipArchiveBuilder builder(work.filePath("n.zip"));
    QVERIFY(builder.addFile("dir/file.txt", "wanted").addFile("other.txt", "not wanted").write());
    cUnzip unzip;
    unzip.setCaseSensitiveFileNames(caseSensitive);
    unzip.setUseFolderNames(true);
    // Starts from the option record built from the component's settings, then fills in the paths
    // directly and calls the library binding without going through Unzip.
    VbUnzipOptions options = unzip.optionRecord();
    const QByteArray zipPath = QFile::encodeName(work.filePath("n.zip"));
    const QByteArray folder = QFile::encodeName(work.filePath("out"));
    // The record keeps raw pointers into zipPath and folder, which stay alive until the end of
    // this function, after the call returns.
    options.ZipFileName = zipPath.constData();
    options.ExtractFolder = folder.constData();

    // The single name is passed in the spelling from the data row, not as the archive stores it.
    const qint32 result = mUnzip::CallUnzipLibrary(unzip, options, 1, { name }, 0, {});

    // A nonzero result means the entry matched and was extracted.
    QCOMPARE(result != 0, extracted);
    QCOMPARE(treeOf(work.filePath("out")), extracted ? QStringList({ "dir/", "dir/file.txt" }) : QStringList());
}

void TestUnzip::handlerErrorsDoNotCrossTheLibrary()
{
    QTemporaryDir work;
    ZipArchiveBuilder builder(work.filePath("e.zip"));
    QVERIFY(builder.addFile("a.txt", "archive").addEncrypted("b.txt", "b", "pw").write());
    QFile existing(work.filePath("a.txt"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("disk");
    existing.close();
    cUnzip unzip;
    // Every handler throws the same runtime error, so any event raised during the run exercises
    // the library boundary.
    const auto raise = [] { throw RuntimeError(ErrorNumber::TypeMismatch, "handler failed"); };
    connect(&unzip, &cUnzip::Progress, raise);
    connect(&unzip, &cUnzip::Cancel, raise);
    connect(&unzip, &cUnzip::OverwritePrompt, raise);
    connect(&unzip, &cUnzip::PasswordRequest, raise);
    unzip.setZipFile(work.filePath("e.zip"));
    // Prompting is on, so the existing a.txt raises OverwritePrompt, and the failing handler
    // leaves the disk copy in place.
    unzip.setPromptToOverwrite(true);
    unzip.setUnzipFolder(work.path());

    bool result = true;
    try {
        // A thrown handler error reaching this call fails the test through the catch below.
        result = unzip.Unzip();
    } catch (...) {
        QFAIL("an event handler's error crossed the library");
    }
    QVERIFY(!result); // the password question failed, so b.txt is missing
    // The overwrite question failed, so the existing file keeps its disk content.
    QCOMPARE(readFile(work.filePath("a.txt")), QByteArray("disk"));
    QVERIFY(!QFileInfo::exists(work.filePath("b.txt")));
}

QTEST_GUILESS_MAIN(TestUnzip)
#include "test_unzip.moc"

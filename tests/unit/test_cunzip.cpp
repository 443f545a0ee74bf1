// The component's own rules: the option record, the entry table that
// Directory fills, the selection Unzip passes on, and the row accessors.
#include "platform/runtimeerror.h"
#include "support/ziparchivebuilder.h"
#include "unzip/cunzip.h"
#include "unzip/munzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using OptionSetter = void (cUnzip::*)(bool);
using OptionGetter = bool (cUnzip::*)() const;

// Collects every file under the folder and its subfolders as forward-slash paths relative to it,
// so the result can be compared with a literal list such as "a/b/c.txt".
QStringList treeOf(const QString &folder)
{
    QStringList names;
    // QDir::Files leaves directories out, so an extracted folder entry with no files adds nothing
    // to the list.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    // Sorting makes the comparison independent of iteration order; the expected lists below are
    // written in this sorted order.
    names.sort();
    return names;
}

// Two top-level files, a nested file and a folder entry.
QString writeSampleArchive(const QTemporaryDir &work)
{
    // If the builder fails to write, an empty path is returned and the tests that use it go on
    // with no zip file set.
    const QString zipPath = work.filePath("sample.zip");
    ZipArchiveBuilder builder(zipPath);
    // The time carries 59 seconds on purpose: directoryFillsTheTable expects the table to report
    // 13:45:00.
    builder.addFile("top.txt", QByteArray(1000, 't'))
        .setModified(QDateTime(QDate(2021, 8, 31), QTime(13, 45, 59)).toSecsSinceEpoch());
    // The folder entry gets no table row, so the rows that Directory fills follow this order:
    // top.txt 1, c.txt 2, secret.txt 3, z.txt 4.
    builder.addFolder("a/").addFile("a/b/c.txt", "nested", 0644, ZipArchiveBuilder::Method::Stored);
    builder.addEncrypted("a/secret.txt", "hidden", "pw").addFile("z.txt", "last");
    return builder.write() ? zipPath : QString();
}

} // namespace

// QTest data columns can only hold registered metatypes, so both member-pointer types are declared
// here.
Q_DECLARE_METATYPE(OptionSetter)
Q_DECLARE_METATYPE(OptionGetter)

class TestCUnzip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each slot ending in _data feeds rows to the slot of the same name without that suffix.
    void booleanOptionsLiveInTheRecord_data();
    void booleanOptionsLiveInTheRecord();
    void directoryFillsTheTable();
    void directoryAppendsAndZipFileEmpties();
    void selectionDecidesWhatIsExtracted_data();
    void selectionDecidesWhatIsExtracted();
    void joinEntryPath_data();
    void joinEntryPath();
    void filePackedSize_data();
    void filePackedSize();
    void indexOutsideTheTableIsError9_data();
    void indexOutsideTheTableIsError9();
    void longListingNeedsWholeArchiveOrFewerNames();
    void emptyZipFileNeverCallsTheLibrary();
    void getVersionReadsTheLibrary();
};

void TestCUnzip::booleanOptionsLiveInTheRecord_data()
{
    QTest::addColumn<OptionSetter>("setter");
    QTest::addColumn<OptionGetter>("getter");
    QTest::addColumn<int>("offset");
    // The third column is the byte offset of the option's field in the record: 0 is field 0, 20 is
    // field 5, and 52 is field 13.
    QTest::newRow("ExtractOnlyNewer") << &cUnzip::setExtractOnlyNewer << &cUnzip::ExtractOnlyNewer << 0;
    QTest::newRow("SpaceToUnderScore") << &cUnzip::setSpaceToUnderScore << &cUnzip::SpaceToUnderScore << 4;
    QTest::newRow("PromptToOverwrite") << &cUnzip::setPromptToOverwrite << &cUnzip::PromptToOverwrite << 8;
    QTest::newRow("TestZip") << &cUnzip::setTestZip << &cUnzip::TestZip << 20;
    QTest::newRow("UseFolderNames") << &cUnzip::setUseFolderNames << &cUnzip::UseFolderNames << 36;
    QTest::newRow("OverwriteExisting") << &cUnzip::setOverwriteExisting << &cUnzip::OverwriteExisting << 40;
    QTest::newRow("ConvertCRToCRLF") << &cUnzip::setConvertCRToCRLF << &cUnzip::ConvertCRToCRLF << 44;
    QTest::newRow("CaseSensitiveFileNames")
        << &cUnzip::setCaseSensitiveFileNames << &cUnzip::CaseSensitiveFileNames << 52;
}

// Each option is exactly one 32-bit field of the record, 1 for True.
void TestCUnzip::booleanOptionsLiveInTheRecord()
{
    QFETCH(OptionSetter, setter);
    QFETCH(OptionGetter, getter);
    QFETCH(int, offset);
    cUnzip unzip;
    QVERIFY(!(unzip.*getter)());
    // Field 3 holds the message level, and giving it -7 shows that the setter writes only its own
    // field.
    unzip.setMessageLevel(-7);
    (unzip.*setter)(true);

    QVERIFY((unzip.*getter)());
    // The record is read as 15 consecutive 32-bit values, so 60 bytes are checked.
    const auto *fields = reinterpret_cast<const qint32 *>(&unzip.optionRecord());
    for (int field = 0; field < 15; ++field) {
        // For TestZip (offset 20), field 5 must be 1, field 3 must be -7 and the other 13 fields
        // must be 0.
        const qint32 expected = field * 4 == offset ? 1 : field == 3 ? -7 : 0;
        QCOMPARE(fields[field], expected);
    }
    (unzip.*setter)(false);
    QVERIFY(!(unzip.*getter)());
    // Clearing the option writes 0 back into the same field.
    QCOMPARE(fields[offset / 4], 0);
}

void TestCUnzip::directoryFillsTheTable()
{
    QTemporaryDir work;
    cUnzip unzip;
    unzip.setZipFile(writeSampleArchive(work));

    // Directory returns 0 when it succeeds.
    QCOMPARE(unzip.Directory(), 0);

    // The folder entry "a/" has no name and gets no row.
    QCOMPARE(unzip.FileCount(), 4);
    // Rows are numbered from 1.
    QCOMPARE(unzip.Filename(1), QString("top.txt"));
    QCOMPARE(unzip.FileDirectory(1), QString());
    QCOMPARE(unzip.FileSize(1), 1000);
    QCOMPARE(unzip.FileCompressionMethod(1), QString("Defl:N"));
    // A thousand identical bytes deflate well, so the ratio is a small percentage.
    QVERIFY(unzip.FileCompressionRatio(1) < 10);
    // The packed size is derived from the size and ratio by integer division: a ratio of 3 gives
    // 30.
    QCOMPARE(unzip.FilePackedSize(1), 1000 * unzip.FileCompressionRatio(1) / 100);
    // Stored with the two-second precision of the archive, and no seconds.
    QCOMPARE(unzip.FileDate(1), QDateTime(QDate(2021, 8, 31), QTime(13, 45, 0)));
    QCOMPARE(unzip.FileCRC(1), 0x8bb028d6u);
    QVERIFY(!unzip.FileEncrypted(1));
    QVERIFY(unzip.FileSelected(1));

    QCOMPARE(unzip.Filename(2), QString("c.txt"));
    // The folder is given with backslashes and no trailing separator.
    QCOMPARE(unzip.FileDirectory(2), QString("a\\b"));
    QCOMPARE(unzip.FileCompressionMethod(2), QString("Stored"));
    // A stored entry packs to 100 percent of its size.
    QCOMPARE(unzip.FileCompressionRatio(2), 100);
    QCOMPARE(unzip.FileCRC(2), 0xaac9c2e9u);

    QCOMPARE(unzip.Filename(3), QString("secret.txt"));
    QCOMPARE(unzip.FileDirectory(3), QString("a"));
    QVERIFY(unzip.FileEncrypted(3));
    QCOMPARE(unzip.Filename(4), QString("z.txt"));
}

void TestCUnzip::directoryAppendsAndZipFileEmpties()
{
    QTemporaryDir work;
    cUnzip unzip;
    unzip.setZipFile(writeSampleArchive(work));
    // A second Directory call appends another copy of the rows and does not replace the first.
    unzip.Directory();
    unzip.Directory();
    QCOMPARE(unzip.FileCount(), 8);
    // Row 5 is the first row of the second pass.
    QCOMPARE(unzip.Filename(5), QString("top.txt"));

    // Setting the zip file, even to the path it already has, empties the table.
    unzip.setZipFile(unzip.ZipFile());
    QCOMPARE(unzip.FileCount(), 0);
}

void TestCUnzip::selectionDecidesWhatIsExtracted_data()
{
    QTest::addColumn<QList<int>>("deselected");
    QTest::addColumn<QStringList>("extracted");
    QTest::addColumn<bool>("result");
    const QStringList everything { "a/b/c.txt", "top.txt", "z.txt" };
    // The whole archive includes the encrypted entry, for which no password
    // comes: it never lands on disk and the result says so.
    QTest::newRow("all selected: whole archive") << QList<int> {} << everything << false;
    // Deselecting every row behaves the same as selecting every row: the whole archive is
    // unpacked.
    QTest::newRow("none selected: whole archive") << QList<int> { 1, 2, 3, 4 } << everything << false;
    // Leaving out only the encrypted row lets every other file land on disk, and the result is
    // true.
    QTest::newRow("encrypted row left out") << QList<int> { 3 } << everything << true;
    // Only row 2, the nested c.txt, stays selected.
    QTest::newRow("nested row only") << QList<int> { 1, 3, 4 } << QStringList { "a/b/c.txt" } << true;
    // Rows 1 and 4, top.txt and z.txt, stay selected.
    QTest::newRow("top-level rows only") << QList<int> { 2, 3 } << QStringList { "top.txt", "z.txt" } << true;
}

void TestCUnzip::selectionDecidesWhatIsExtracted()
{
    QFETCH(QList<int>, deselected);
    QFETCH(QStringList, extracted);
    QFETCH(bool, result);
    QTemporaryDir work;
    cUnzip unzip;
    unzip.setZipFile(writeSampleArchive(work));
    // With folder names used, the nested entry is expected under a/b in the output tree.
    unzip.setUseFolderNames(true);
    unzip.setUnzipFolder(work.filePath("out"));
    // Directory has to run before the selection is changed, because the rows only exist after it.
    unzip.Directory();
    for (int row : deselected)
        unzip.setFileSelected(row, false);

    QCOMPARE(unzip.Unzip(), result);
    QCOMPARE(treeOf(work.filePath("out")), extracted);
}

void TestCUnzip::joinEntryPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("top level") << ""
                               << "c.txt"
                               << "c.txt";
    // Backslashes in the folder become forward slashes, and the folder and name are joined with
    // one slash.
    QTest::newRow("nested") << "a\\b"
                            << "c.txt"
                            << "a/b/c.txt";
    QTest::newRow("already forward") << "a/b"
                                     << "c.txt"
                                     << "a/b/c.txt";
    // A backslash in the name is converted as well.
    QTest::newRow("backslash in name") << "a"
                                       << "x\\y"
                                       << "a/x/y";
}

void TestCUnzip::joinEntryPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(cUnzip::JoinEntryPath(folder, name), path);
}

void TestCUnzip::filePackedSize_data()
{
    QTest::addColumn<qint32>("size");
    QTest::addColumn<qint32>("ratio");
    QTest::addColumn<qint32>("packed");
    QTest::addColumn<bool>("overflows");
    // The packed size is size * ratio / 100 with integer division: 1000 * 45 / 100 = 450.
    QTest::newRow("1000 at 45") << 1000 << 45 << 450 << false;
    QTest::newRow("99 at 1") << 99 << 1 << 0 << false;
    // Division truncates toward zero: -199 / 100 gives -1 and not -2.
    QTest::newRow("negative truncates toward zero") << -199 << 1 << -1 << false;
    // 21474836 * 100 = 2147483600, which still fits under the 32-bit maximum of 2147483647.
    QTest::newRow("largest product") << 21474836 << 100 << 21474836 << false;
    // 21474837 * 101 = 2168958537 exceeds the maximum, so overflow is judged on the product before
    // dividing, even though the quotient would fit.
    QTest::newRow("product over 32 bits") << 21474837 << 101 << 0 << true;
    // -30000000 * 100 = -3000000000 falls below the 32-bit minimum.
    QTest::newRow("negative product over 32 bits") << -30000000 << 100 << 0 << true;
}

void TestCUnzip::filePackedSize()
{
    QFETCH(qint32, size);
    QFETCH(qint32, ratio);
    QFETCH(qint32, packed);
    QFETCH(bool, overflows);
    cUnzip unzip;
    // The entry is added straight to the table as row 1, with no archive involved.
    unzip.AddEntry("f", "", QDateTime(), size, 0, false, ratio, "Stored");
    if (!overflows) {
        QCOMPARE(unzip.FilePackedSize(1), packed);
        return;
    }
    // On overflow the accessor throws a RuntimeError with the Overflow number and returns no
    // value.
    try {
        unzip.FilePackedSize(1);
        QFAIL("no overflow error");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), int(ErrorNumber::Overflow));
    }
}

void TestCUnzip::indexOutsideTheTableIsError9_data()
{
    // Each row holds a callable, so one test body can check every row accessor, readers and the
    // selection writer alike.
    QTest::addColumn<std::function<void(cUnzip &, qint32)>>("member");
    QTest::newRow("Filename") << std::function<void(cUnzip &, qint32)>([](cUnzip &u, qint32 i) { u.Filename(i); });
    QTest::newRow("FileDirectory") << std::function<void(cUnzip &, qint32)>(
        [](cUnzip &u, qint32 i) { u.FileDirectory(i); });
    QTest::newRow("FileSize") << std::function<void(cUnzip &, qint32)>([](cUnzip &u, qint32 i) { u.FileSize(i); });
    QTest::newRow("FilePackedSize") << std::function<void(cUnzip &, qint32)>(
        [](cUnzip &u, qint32 i) { u.FilePackedSize(i); });
    QTest::newRow("FileCompressionRatio")
        << std::function<void(cUnzip &, qint32)>([](cUnzip &u, qint32 i) { u.FileCompressionRatio(i); });
    QTest::newRow("FileDate") << std::function<void(cUnzip &, qint32)>([](cUnzip &u, qint32 i) { u.FileDate(i); });
    QTest::newRow("FileCRC") << std::function<void(cUnzip &, qint32)>([](cUnzip &u, qint32 i) { u.FileCRC(i); });
    QTest::newRow("FileCompressionMethod")
        << std::function<void(cUnzip &, qint32)>([](cUnzip &u, qint32 i) { u.FileCompressionMethod(i); });
    QTest::newRow("FileEncrypted") << std::function<void(cUnzip &, qint32)>(
        [](cUnzip &u, qint32 i) { u.FileEncrypted(i); });
    QTest::newRow("FileSelected read") << std::function<void(cUnzip &, qint32)>(
        [](cUnzip &u, qint32 i) { u.FileSelected(i); });
    QTest::newRow("FileSelected write") << std::function<void(cUnzip &, qint32)>(
        [](cUnzip &u, qint32 i) { u.setFileSelected(i, false); });
}

void TestCUnzip::indexOutsideTheTableIsError9()
{
    QFETCH(std::function<void(cUnzip &, qint32)>, member);
    cUnzip unzip;
    unzip.AddEntry("one", "", QDateTime(), 1, 0, false, 100, "Stored");
    // An entry with an empty name is dropped, so the valid indexes are 1 and 2.
    unzip.AddEntry("", "dropped", QDateTime(), 1, 0, false, 100, "Stored");
    unzip.AddEntry("two", "", QDateTime(), 1, 0, false, 100, "Stored");
    QCOMPARE(unzip.FileCount(), 2);
    // The last valid index has to be accepted before the invalid ones are tried.
    member(unzip, 2);
    // Zero, one past the count and a negative index must each throw SubscriptOutOfRange.
    for (qint32 index : { 0, 3, -1 }) {
        try {
            member(unzip, index);
            QFAIL(qPrintable(QString("index %1 was accepted").arg(index)));
        } catch (const RuntimeError &error) {
            QCOMPARE(error.number(), int(ErrorNumber::SubscriptOutOfRange));
        }
    }
}

// Over 1,023 selected names cannot be passed; all of them is the whole
// archive and needs no list.
void TestCUnzip::longListingNeedsWholeArchiveOrFewerNames()
{
    QTemporaryDir work;
    const QString zipPath = work.filePath("many.zip");
    ZipArchiveBuilder builder(zipPath);
    // This writes 1,100 files spread over seven folders, d0 to d6.
    for (int i = 0; i < 1100; ++i)
        builder.addFile(QString("d%1/f%2.txt").arg(i % 7).arg(i), QByteArray::number(i));
    QVERIFY(builder.write());
    cUnzip unzip;
    unzip.setZipFile(zipPath);
    unzip.setUseFolderNames(true);
    unzip.setUnzipFolder(work.filePath("out"));
    unzip.Directory();
    QCOMPARE(unzip.FileCount(), 1100);
    // With every row selected, no name list is passed, so the 1,023-name limit does not apply.
    QVERIFY(unzip.Unzip());
    QCOMPARE(treeOf(work.filePath("out")).size(), 1100);

    // Deselecting one row leaves 1,099 selected names, which exceeds the limit.
    unzip.setFileSelected(1100, false);
    try {
        (void)unzip.Unzip();
        QFAIL("1,099 names were passed");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), int(ErrorNumber::SubscriptOutOfRange));
        // The error source is the application's base name followed by ".VBUnzip".
        QCOMPARE(error.source(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".VBUnzip");
    }
    // After the failure, the current-unzip pointer is left as null.
    QCOMPARE(mUnzip::CurrentUnzip(), nullptr);

    // This leaves rows 1 to 99 selected, which fits within the limit.
    for (int row = 100; row <= 1100; ++row)
        unzip.setFileSelected(row, false);
    // The earlier output is removed so that the count reflects only this run.
    QVERIFY(QDir(work.filePath("out")).removeRecursively());
    QVERIFY(unzip.Unzip());
    QCOMPARE(treeOf(work.filePath("out")).size(), 99);
}

void TestCUnzip::emptyZipFileNeverCallsTheLibrary()
{
    cUnzip unzip;
    // The pointer is reset first, so the later check shows that Unzip never set it.
    mUnzip::setCurrentUnzip(nullptr);
    unzip.setUnzipFolder(QDir::tempPath());
    // With no zip file set, Unzip returns false.
    QVERIFY(!unzip.Unzip());
    QCOMPARE(mUnzip::CurrentUnzip(), nullptr);
}

void TestCUnzip::getVersionReadsTheLibrary()
{
    cUnzip unzip;
    qint32 major = -1;
    qint32 minor = -1;
    qint32 revision = -1;
    // A date distinct from any default is used, so the check below can tell that GetVersion leaves
    // the date alone.
    const QDateTime untouched(QDate(2001, 2, 3), QTime(4, 5));
    QDateTime date = untouched;
    QString extra;
    unzip.GetVersion(major, minor, revision, date, extra);
    QCOMPARE(major, 1);
    QCOMPARE(minor, 0);
    QCOMPARE(revision, 0);
    QCOMPARE(date, untouched);
    // The extra text must begin with a dotted number such as "6.0".
    QVERIFY2(extra.contains(QRegularExpression("^\\d+\\.\\d+")), qPrintable(extra));
}

// The test runs without a GUI application, and the moc output included on the next line is needed
// because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestCUnzip)
#include "test_cunzip.moc"

// Finished books are read back to check them: pages in reading order,
// metadata and contents. The books here are written at test time in the
// layout calibre gives its own; the same reader on calibre's real output is
// tested in e2e/test_calibrebooks. A book is outside input: damaged or
// hostile bytes must give "unreadable" and a reason, never a crash.
#include "book/readbook.h"
#include "support/bookfixtures.h"
#include "support/filecontents.h"
#include "support/ziparchivebuilder.h"
#include "support/zipbytes.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace BookFixtures;

namespace {

// The four book layouts the tests write and read; data rows are repeated for each of them.
enum class Kind { Mobi6, Kf8, Epub2, Epub3 };

// Iterated by the _data slots so every row is added once per kind; a new kind must be added here,
// in nameOf and in write to be covered.
const Kind AllKinds[] = { Kind::Mobi6, Kind::Kf8, Kind::Epub2, Kind::Epub3 };

// Gives the label used in row names, such as "KF8: no pages".
QString nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Mobi6:
        return QStringLiteral("MOBI 6");
    case Kind::Kf8:
        return QStringLiteral("KF8");
    case Kind::Epub2:
        return QStringLiteral("EPUB 2");
    case Kind::Epub3:
        return QStringLiteral("EPUB 3");
    }
    // Reached only for a value outside the four enumerators; the empty label keeps the row name
    // valid.
    return {};
}

BookFormat formatOf(Kind kind)
{
    // Both EPUB versions are read as the single Epub format, so the reader must find the version
    // from the file itself.
    return kind == Kind::Mobi6 ? BookFormat::Mobi : kind == Kind::Kf8 ? BookFormat::Azw3 : BookFormat::Epub;
}

// Returns the first entry whose name matches exactly, or an empty array when none does, so a later
// replace on it changes nothing.
QByteArray fileIn(const QList<QPair<QString, QByteArray>> &files, const QString &name)
{
    for (const auto &[fileName, data] : files) {
        if (fileName == name)
            return data;
    }
    return {};
}

// Reads width bytes at at as a big-endian number; for example bytes 01 02 with width 2 give 0x0102
// = 258. The caller keeps at + width within data.
quint32 numberAt(const QByteArray &data, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | uchar(data[at + i]);
    return value;
}

// Hex SHA-1 of the bytes; pages are compared by this digest and by size, not byte for byte.
QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Five pages of distinct sizes, kept in an order other than the reading
// order, with a contents of two levels.
SampleBook fivePages()
{
    // Title and authors carry non-ASCII characters and an ampersand, so the metadata must survive
    // each format's text encoding and escaping.
    SampleBook book;
    book.title = QStringLiteral("Field Notes – Über alles & mehr");
    book.authors = { QStringLiteral("Ann Author"), QStringLiteral("Zoë Writer") };
    for (int i = 0; i < 5; ++i)
        book.pictures.append(pngPicture(400 + 20 * i, 560 + 10 * i, "picture " + QByteArray::number(i)));
    // Reading position to picture index: the first page shown is picture 2, the last is picture 3.
    book.shown = { 2, 0, 1, 4, 3 };
    // Each entry is title, level, page: "Section Two A" sits one level down and points at reading
    // page 3; "Appendix" and "Section Two B" share page 4.
    book.toc = { { QStringLiteral("Chapter One"), 0, 0 }, { QStringLiteral("Chapter Two"), 0, 2 },
        { QStringLiteral("Section Two A"), 1, 3 }, { QStringLiteral("Section Two B"), 1, 4 },
        { QStringLiteral("Appendix"), 0, 4 } };
    return book;
}

} // namespace

// Needed so QTest::addColumn and QFETCH can hold these types in data rows.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(BookFormat)
Q_DECLARE_METATYPE(BookFixtures::SampleBook)

class BookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs the private slots in order; each _data slot fills the table its namesake then
    // runs once per row.
    void initTestCase();
    void formatNames_data();
    void formatNames();
    void readsWhatTheBookShows_data();
    void readsWhatTheBookShows();
    void mobiFileWithoutKf8IsNoAzw3();
    void damagedBooksAreUnreadable_data();
    void damagedBooksAreUnreadable();
    void truncatedBooksAreUnreadable_data();
    void truncatedBooksAreUnreadable();
    void changedBytesNeverCrash_data();
    void changedBytesNeverCrash();

private:
    // Writes the book in the layout of kind and returns its path, or an empty string when writing
    // failed.
    QString write(Kind kind, const SampleBook &book, const QString &name);
    // Writes raw bytes under a numbered name and returns the path, or an empty string on failure.
    QString writeBytes(const QByteArray &bytes, const QString &name);

    // Holds every file the tests write; checked valid in initTestCase before any row uses it.
    QTemporaryDir m_dir;
    // Counter put in front of each file name so no two writes share a path.
    int m_files = 0;
};

void BookTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString BookTest::writeBytes(const QByteArray &bytes, const QString &name)
{
    // With the prefix, the third file written as "book.mobi" becomes "3-book.mobi"; the counter is
    // raised before use, so the first file is numbered 1.
    const QString path = m_dir.filePath(QStringLiteral("%1-%2").arg(++m_files).arg(name));
    return writeFile(path, bytes) ? path : QString();
}

QString BookTest::write(Kind kind, const SampleBook &book, const QString &name)
{
    switch (kind) {
    case Kind::Mobi6:
        // Both MOBI kinds are Palm databases; only the records inside differ.
        return writeBytes(palmDatabase(mobi6Records(book)), name + QStringLiteral(".mobi"));
    case Kind::Kf8:
        return writeBytes(palmDatabase(kf8Records(book)), name + QStringLiteral(".azw3"));
    case Kind::Epub2:
    case Kind::Epub3: {
        // EPUBs are zipped by writeEpub rather than writeBytes, so the counter is raised here as
        // well.
        const QString path = m_dir.filePath(QStringLiteral("%1-%2.epub").arg(++m_files).arg(name));
        return writeEpub(path, epubFiles(book, kind == Kind::Epub3 ? 3 : 2)) ? path : QString();
    }
    }
    return {};
}

void BookTest::formatNames_data()
{
    QTest::addColumn<QString>("text");
    // Rows keep the format as an int so "no format" can be -1.
    QTest::addColumn<int>("format"); // -1: none

    // The rows fix the parsing rules: case is ignored, one leading dot and outer spaces are
    // allowed, a doubled dot or a version suffix is not.
    QTest::newRow("mobi") << "mobi" << int(BookFormat::Mobi);
    QTest::newRow("MOBI") << "MOBI" << int(BookFormat::Mobi);
    QTest::newRow(".Azw3") << ".Azw3" << int(BookFormat::Azw3);
    QTest::newRow("epub with spaces") << " epub " << int(BookFormat::Epub);
    QTest::newRow("pdf") << "pdf" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("dot alone") << "." << -1;
    QTest::newRow("mobi6") << "mobi6" << -1;
    QTest::newRow("two dots") << "..mobi" << -1;
}

void BookTest::formatNames()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    const std::optional<BookFormat> parsed = parseBookFormat(text);
    // An unparsed text maps to -1 so failures and formats compare in one column.
    QCOMPARE(parsed ? int(*parsed) : -1, format);
    // Round trip: the extension written for a format must parse back to that same format.
    if (parsed)
        QCOMPARE(parseBookFormat(fileExtension(*parsed)), parsed);
}

void BookTest::readsWhatTheBookShows_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<SampleBook>("book");

    // Pictures in four formats plus a cover and a thumbnail; only the first four are shown, so the
    // last two must not turn into pages.
    SampleBook mixed;
    mixed.authors = { QStringLiteral("One Author") };
    mixed.pictures = { jpegPicture(640, 480, "jpeg"), gifPicture(300, 500, "gif"), bmpPicture(700, 900, "bmp"),
        pngPicture(800, 1000, "png"), jpegPicture(600, 800, "cover"), jpegPicture(180, 240, "thumbnail") };
    mixed.shown = { 0, 1, 2, 3 };
    mixed.cover = 4;
    mixed.thumbnail = 5;

    SampleBook coverFirst = fivePages();
    // Picture 0 is both cover and first page, so the same record must be reported in both places.
    coverFirst.shown = { 0, 1, 2 };
    coverFirst.cover = 0;
    coverFirst.toc.clear();

    SampleBook twice = fivePages();
    // Picture 1 is shown twice: it must give two pages with the same digest.
    twice.shown = { 0, 1, 1, 2 };
    twice.toc = { { QStringLiteral("Only"), 0, 2 } };

    SampleBook single;
    single.pictures = { pngPicture(1650, 2200) };
    single.shown = { 0 };

    // No pictures at all, but a title: a book without pages still counts as readable.
    SampleBook empty;
    empty.title = QStringLiteral("Nothing to see");

    SampleBook many;
    for (int i = 0; i < 30; ++i)
        many.pictures.append(jpegPicture(1000 + i, 1400, QByteArray::number(i)));
    // Thirty pictures shown from last to first, so the reading order is the reverse of storage
    // order.
    for (int i = 29; i >= 0; --i)
        many.shown.append(i);
    for (int i = 0; i < 30; i += 3)
        many.toc.append({ QStringLiteral("Part %1").arg(i / 3 + 1), (i / 3) % 2, i });

    for (const Kind kind : AllKinds) {
        const QString name = nameOf(kind);
        QTest::addRow("%s: five pages held out of order, contents of two levels", qPrintable(name))
            << kind << fivePages();
        QTest::addRow("%s: every picture format, cover and thumbnail unshown", qPrintable(name)) << kind << mixed;
        QTest::addRow("%s: cover also the first page", qPrintable(name)) << kind << coverFirst;
        QTest::addRow("%s: a picture shown twice", qPrintable(name)) << kind << twice;
        QTest::addRow("%s: one page, no authors", qPrintable(name)) << kind << single;
        QTest::addRow("%s: no pages", qPrintable(name)) << kind << empty;
        QTest::addRow("%s: thirty pages over several text records", qPrintable(name)) << kind << many;
    }
}

void BookTest::readsWhatTheBookShows()
{
    QFETCH(Kind, kind);
    QFETCH(SampleBook, book);
    const QString path = write(kind, book, QStringLiteral("book"));
    // An empty path means the fixture could not be written, which would otherwise show up as a
    // read failure.
    QVERIFY(!path.isEmpty());

    const BookContents contents = readBook(path, formatOf(kind));
    // The reader's problem text is printed when the book is wrongly rejected.
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QVERIFY(contents.problem.isEmpty());
    QCOMPARE(contents.title, book.title);
    QCOMPARE(contents.authors, book.authors);

    // One page per shown entry, in reading order, repeats included.
    QCOMPARE(contents.pages.size(), book.shown.size());
    for (int i = 0; i < book.shown.size(); ++i) {
        const QByteArray &picture = book.pictures[book.shown[i]];
        const BookImage &page = contents.pages[i];
        QCOMPARE(page.digest, digestOf(picture));
        QCOMPARE(page.bytes, picture.size());
        // Every page must say where it came from, whatever the format.
        QVERIFY(!page.source.isEmpty());
    }
    // Only the five-page order reaches here: page 0 is picture 2, (400 + 40) by (560 + 20) =
    // 440x580; page 3 is picture 4, 480x600.
    if (book.shown == QList<int> { 2, 0, 1, 4, 3 }) {
        // Sizes as the pictures' headers give them.
        QCOMPARE(contents.pages[0].size, QSize(440, 580));
        QCOMPARE(contents.pages[3].size, QSize(480, 600));
    }
    // Only the mixed set has cover 4; its first four pages must report their true format and
    // header size.
    if (book.cover == 4) {
        const QList<QByteArray> formats { "jpeg", "gif", "bmp", "png" };
        const QList<QSize> sizes { { 640, 480 }, { 300, 500 }, { 700, 900 }, { 800, 1000 } };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(contents.pages[i].format, formats[i]);
            QCOMPARE(contents.pages[i].size, sizes[i]);
        }
    }

    // A negative cover index means the book names none, and then no cover may be read.
    QCOMPARE(contents.cover.has_value(), book.cover >= 0);
    if (book.cover >= 0)
        QCOMPARE(contents.cover->digest, digestOf(book.pictures[book.cover]));

    // Contents entries must come back in order with their level and reading-page index unchanged.
    QCOMPARE(contents.toc.size(), book.toc.size());
    for (int i = 0; i < book.toc.size(); ++i) {
        QCOMPARE(contents.toc[i].title, book.toc[i].title);
        QCOMPARE(contents.toc[i].level, book.toc[i].level);
        QCOMPARE(contents.toc[i].pageIndex, book.toc[i].page);
    }
}

void BookTest::mobiFileWithoutKf8IsNoAzw3()
{
    // A MOBI 6 file has only the old part, so asking for AZW3 must fail with a reason that names
    // the missing KF8 part.
    const QString path = write(Kind::Mobi6, fivePages(), QStringLiteral("mobi6"));
    const BookContents asAzw3 = readBook(path, BookFormat::Azw3);
    QVERIFY(!asAzw3.readable);
    QVERIFY2(asAzw3.problem.contains(QLatin1String("no KF8 part")), qPrintable(asAzw3.problem));
    // A KF8-only file is what calibre writes as .mobi when asked for the new format.
    QVERIFY(readBook(write(Kind::Kf8, fivePages(), QStringLiteral("kf8")), BookFormat::Mobi).readable);
}

void BookTest::damagedBooksAreUnreadable_data()
{
    // Each row gives a file, the format to read it as, and a piece of text the problem must
    // contain.
    QTest::addColumn<QString>("path");
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<QString>("reason");

    const SampleBook book = fivePages();
    const QList<QByteArray> mobi = mobi6Records(book);
    const QList<QByteArray> kf8 = kf8Records(book);
    // Record positions of the written book, so rows can aim at the first picture, the contents
    // index or the flow table without counting records.
    const MobiLayout mobiAt = mobiLayout(book, false);
    const MobiLayout kf8At = mobiLayout(book, true);
    // Writes the records as a Palm database of the given type; the default type is that of a MOBI
    // book.
    const auto addMobi = [&](const char *row, const QList<QByteArray> &records, const QString &reason,
                             BookFormat format = BookFormat::Mobi, const QByteArray &type = "BOOKMOBI") {
        QTest::newRow(row) << writeBytes(palmDatabase(records, type), QStringLiteral("damaged.mobi")) << format
                           << reason;
    };
    // Returns a copy with one big-endian field patched, leaving the source records untouched for
    // later rows.
    const auto changed = [](QList<QByteArray> records, int record, qsizetype at, quint32 value, int width) {
        patchBigEndian(records[record], at, value, width);
        return records;
    };
    // Returns a copy with one whole record swapped for other bytes.
    const auto replaced = [](QList<QByteArray> records, int record, const QByteArray &bytes) {
        records[record] = bytes;
        return records;
    };

    // Not books at all.
    for (const BookFormat format : { BookFormat::Mobi, BookFormat::Azw3, BookFormat::Epub })
        QTest::addRow("empty %s file", qPrintable(fileExtension(format)))
            << writeBytes({}, QStringLiteral("empty")) << format << "empty";
    // Fewer bytes than a Palm database header must be refused before any field is read.
    QTest::newRow("text as MOBI") << writeBytes("Just a few words.", QStringLiteral("words.mobi")) << BookFormat::Mobi
                                  << "too short";
    QTest::newRow("PDF as EPUB") << writeBytes("%PDF-1.4\n%\xE2\xE3\n1 0 obj\n", QStringLiteral("book.epub"))
                                 << BookFormat::Epub << "not a ZIP archive";
    // A valid MOBI read as EPUB must still fail: the format asked for decides the reader.
    QTest::newRow("MOBI as EPUB") << writeBytes(palmDatabase(mobi), QStringLiteral("book.epub")) << BookFormat::Epub
                                  << "not a ZIP archive";
    // This path is never written, so opening it fails.
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("absent.mobi")) << BookFormat::Mobi << "cannot open";

    // The Palm database.
    addMobi("PalmDOC text, not a MOBI book", mobi, "type \"TEXtREAd\"", BookFormat::Mobi, "TEXtREAd");
    addMobi("no records", {}, "holds no records");
    {
        QByteArray bytes = palmDatabase(mobi);
        // The record list starts at byte 78 with eight bytes per record, so 78 + 3 * 8 is record
        // 3's offset, set far past the file's end.
        patchBigEndian(bytes, 78 + 3 * 8, 0x7FFFFFF0, 4);
        QTest::newRow("record offset past the end")
            << writeBytes(bytes, QStringLiteral("far.mobi")) << BookFormat::Mobi << "record 3 starts at";
        bytes = palmDatabase(mobi);
        // Record 4 set to begin at byte 0, which lies inside the header and record list.
        patchBigEndian(bytes, 78 + 4 * 8, 0, 4);
        QTest::newRow("record offset into the header")
            << writeBytes(bytes, QStringLiteral("back.mobi")) << BookFormat::Mobi << "inside the record table";
        bytes = palmDatabase(mobi);
        // The two-byte record count at 76 set to 65535, so the list would run past the end of the
        // file.
        patchBigEndian(bytes, 76, 0xFFFF, 2);
        QTest::newRow("record count past the end")
            << writeBytes(bytes, QStringLiteral("count.mobi")) << BookFormat::Mobi << "record table";
    }

    // Record 0.
    addMobi("wrong MOBI magic", replaced(mobi, 0, mobi[0].left(16) + "MOBX" + mobi[0].mid(20)), "no MOBI header");
    // Offset 20 is the MOBI header's length; 0x10000 reaches past record 0, 24 is shorter than the
    // fields read.
    addMobi("header longer than its record", changed(mobi, 0, 20, 0x10000, 4), "past the end of record 0");
    addMobi("header too short", changed(mobi, 0, 20, 24, 4), "too short");
    addMobi("full name outside record 0", changed(mobi, 0, 0x54, 0xFFFFFF00, 4), "full name");
    // The rows count on the EXTH block starting at byte 248: its entry count at +8 and its first
    // entry's length at +16.
    addMobi("EXTH count too high", changed(mobi, 0, 248 + 8, 5000, 4), "EXTH");
    addMobi("EXTH entry longer than the block", changed(mobi, 0, 248 + 16, 0xFFFF, 4), "EXTH");
    addMobi("EXTH entry shorter than its header", changed(mobi, 0, 248 + 16, 4, 4), "EXTH entry 0");
    addMobi("EXTH block missing", changed(mobi, 0, 248, 0, 4), "EXTH block is missing");
    addMobi("encrypted", changed(mobi, 0, 12, 2, 2), "encrypted");
    // Offset 0 holds the compression value; the rows set ones the reader names or rejects instead
    // of decoding.
    addMobi("HUFF/CDIC text", changed(mobi, 0, 0, 17480, 2), "HUFF/CDIC");
    addMobi("unknown compression", changed(mobi, 0, 0, 7, 2), "unknown compression");

    // Text.
    addMobi("text record count past the records", changed(mobi, 0, 8, 0xFFFF, 2), "65535 text records");
    addMobi("text length beyond the text", changed(mobi, 0, 4, 0x00FFFFFF, 4), "promises");
    // Record 1, the first text record, is replaced by short byte strings, each built to break one
    // decoding rule that its reason names.
    addMobi("back-reference before the start", replaced(mobi, 1, QByteArray("\x80\x20\x00\x81", 4)), "back to before");
    addMobi("literal run past the record", replaced(mobi, 1, QByteArray("ab\x08z\x00\x81", 6)), "run of literal");
    addMobi(
        "back-reference cut in half", replaced(mobi, 1, QByteArray("abcd\x80\x00\x81", 7)), "inside a back-reference");
    addMobi(
        "trailing entry longer than the record", replaced(mobi, 1, QByteArray("ab\x00\x8F", 4)), "trailing entries");

    // Pictures.
    {
        SampleBook farPicture = book;
        // Picture index 40 is beyond every record in a five-picture book.
        farPicture.shown.append(40);
        addMobi("picture past the last record", mobi6Records(farPicture), "past the last record");
        SampleBook notPicture = book;
        // The index just after the last picture lands on a record that exists but holds no image.
        notPicture.shown.append(int(book.pictures.size())); // the FLIS record after the pictures
        addMobi("picture that is no image", mobi6Records(notPicture), "holds no JPEG");
        SampleBook farCover = book;
        // A cover offset of 99 must be reported with the offset itself.
        farCover.cover = 99;
        addMobi("cover offset past the last record", mobi6Records(farCover), "cover offset (99)");
        SampleBook badCover = book;
        badCover.cover = int(book.pictures.size());
        addMobi("cover that is no image", mobi6Records(badCover), "cover, record");
        // Only the first ten bytes of a picture record are kept: enough to start like a picture,
        // too little to be one.
        addMobi("picture record cut to its signature",
            replaced(mobi, mobiAt.firstPicture + 2, mobi[mobiAt.firstPicture + 2].left(10)), "holds no JPEG");
    }

    // The contents index.
    {
        const int ncx = mobiAt.ncxRecord;
        // Offset 0xF4 of record 0 names the contents index record; 5000 is past the end, and the
        // first picture's record is of the wrong kind.
        addMobi("contents index past the records", changed(mobi, 0, 0xF4, 5000, 4), "record 5000");
        addMobi("contents index at a picture", changed(mobi, 0, 0xF4, quint32(mobiAt.firstPicture), 4),
            "should be an index record");
        // Bytes 192 to 195 of the index header are overwritten, so the tag table is not found
        // where expected.
        addMobi("contents without tag table", replaced(mobi, ncx, mobi[ncx].left(192) + "XXXX" + mobi[ncx].mid(196)),
            "tag table");
        addMobi("contents with a tag table past its record", changed(mobi, ncx, 196, 0xFFFF, 4), "index header");
        addMobi("contents with 200 control bytes", changed(mobi, ncx, 200, 200, 4), "control bytes");
        addMobi(
            "contents entry positions outside their record", changed(mobi, ncx + 1, 20, 0xFFFF0, 4), "index record");
        addMobi("contents entries more than positions", changed(mobi, ncx + 1, 24, 0xFFFF, 4), "index record");
        // Asking for more index data records than exist must fail by name, not read beyond the
        // records.
        addMobi("contents data records more than there are", changed(mobi, ncx, 24, 0xFFFF, 4), "is asked for");
        addMobi("contents strings cut short", replaced(mobi, ncx + 2, mobi[ncx + 2].left(3)), "index string");
        // The first entry's position moved past the second's.
        addMobi("contents entry starting past the next",
            changed(mobi, ncx + 1, numberAt(mobi[ncx + 1], 20, 4) + 4, 0xFFF0, 2), "runs outside its place");
        SampleBook loop = book;
        // The fixture writes contents whose parent links form a loop, which must be caught rather
        // than followed forever; this is tested for both MOBI 6 and KF8.
        loop.damage = Damage::TocParentLoop;
        addMobi("contents entries their own ancestors", mobi6Records(loop), "own ancestors");
        addMobi("KF8 contents entries their own ancestors", kf8Records(loop), "own ancestors", BookFormat::Azw3);
    }

    // KF8 pieces.
    {
        const auto addKf8 = [&](const char *row, const QList<QByteArray> &records, const QString &reason) {
            addMobi(row, records, reason, BookFormat::Azw3);
        };
        // Offset 0xC0 of the KF8 header names the flow table record; it is pointed past the
        // records and then at a picture.
        addKf8("flow table past the records", changed(kf8, 0, 0xC0, 9000, 4), "record 9000");
        addKf8("flow table record of another kind", changed(kf8, 0, 0xC0, quint32(kf8At.firstPicture), 4),
            "not a flow table");
        addKf8("first flow past the text", changed(kf8, kf8At.flowTableRecord, 16, 0xFFFFFF, 4), "XHTML flow");
        addKf8("first flow ending before it starts", changed(kf8, kf8At.flowTableRecord, 12, 0xFFFF, 4),
            "ends before it starts");
        // Each tuple is row name, the damage the fixture writes into the KF8 skeleton and fragment
        // tables, and the expected reason.
        for (const auto &[row, damage, reason] :
            { std::tuple { "skeleton claiming more fragments", Damage::SkeletonClaimsMoreFragments, "more fragments" },
                std::tuple { "fragment outside its skeleton", Damage::FragmentOutsideSkeleton, "outside its skeleton" },
                std::tuple { "skeletons overlapping", Damage::SkeletonsOverlap, "overlap" } }) {
            SampleBook damaged = book;
            damaged.damage = damage;
            addKf8(row, kf8Records(damaged), QString::fromLatin1(reason));
        }
        SampleBook farPicture = book;
        farPicture.shown.append(400);
        addKf8("KF8 picture past the last record", kf8Records(farPicture), "past the last record");
        SampleBook notPicture = book;
        // In the KF8 layout the record after the pictures is the flow table, so this page points
        // at a non-image.
        notPicture.shown.append(int(book.pictures.size())); // the flow table record
        addKf8("KF8 picture that is no image", kf8Records(notPicture), "holds no JPEG");
    }

    // EPUB.
    {
        const QList<QPair<QString, QByteArray>> files = epubFiles(book);
        const auto addEpub
            = [&](const char *row, const QList<QPair<QString, QByteArray>> &entries, const QString &reason) {
                  // Every damaged EPUB gets its own numbered path.
                  const QString path = m_dir.filePath(QStringLiteral("%1-damaged.epub").arg(++m_files));
                  QVERIFY(writeEpub(path, entries));
                  QTest::newRow(row) << path << BookFormat::Epub << reason;
              };
        // Copy of the good EPUB with one entry dropped; with below replaces one entry's data and
        // leaves the others as they are.
        const auto without = [&](const QString &name) {
            QList<QPair<QString, QByteArray>> entries = files;
            entries.removeIf([&](const auto &entry) { return entry.first == name; });
            return entries;
        };
        const auto with = [&](const QString &name, const QByteArray &data) {
            QList<QPair<QString, QByteArray>> entries = files;
            for (auto &entry : entries) {
                if (entry.first == name)
                    entry.second = data;
            }
            return entries;
        };
        const QString opf = QStringLiteral("OEBPS/content.opf");
        const QString part = QStringLiteral("OEBPS/text/part1.xhtml");
        const QByteArray opfText = fileIn(files, opf);
        const QByteArray partText = fileIn(files, part);

        addEpub(
            "ZIP without container.xml", without(QStringLiteral("META-INF/container.xml")), "container.xml is missing");
        addEpub("container naming no package",
            with(QStringLiteral("META-INF/container.xml"), "<container><rootfiles/></container>"),
            "names no package document");
        addEpub("container not XML", with(QStringLiteral("META-INF/container.xml"), "<container><rootfiles>"),
            "not well-formed");
        addEpub("package missing", without(opf), "content.opf is missing");
        // Half the package document is cut off, so its XML ends unclosed.
        addEpub("package not XML", with(opf, opfText.left(opfText.size() / 2)), "not well-formed");
        addEpub("spine naming an unknown item",
            with(opf, QByteArray(opfText).replace("idref=\"part2\"", "idref=\"part9\"")), "manifest lacks");
        // The item's href climbs two directories up, outside the archive's root.
        addEpub("spine item outside the book",
            with(opf, QByteArray(opfText).replace("href=\"text/part1.xhtml\"", "href=\"../../part1.xhtml\"")),
            "outside the book");
        addEpub("spine document missing", without(part), "part1.xhtml is missing");
        addEpub("spine document not XML", with(part, partText + "<p>"), "not well-formed");
        addEpub("picture missing", without(QStringLiteral("OEBPS/images/page 3.png")), "missing from the EPUB");
        // Image links that leave the archive or point to the web count as "not in the book" and
        // are not fetched.
        addEpub("picture above the archive",
            with(part, QByteArray(partText).replace("../images/page%203.png", "../../../etc/passwd")),
            "not in the book");
        addEpub("picture on the web",
            with(part, QByteArray(partText).replace("../images/page%203.png", "https://example.org/a.png")),
            "not in the book");
        addEpub("picture that is text", with(QStringLiteral("OEBPS/images/page 3.png"), "not a picture"), "not a JPEG");
        // A data URI is decoded and checked like any picture; these bytes do not form an image.
        addEpub("data URI that is no picture",
            with(part, QByteArray(partText).replace("../images/page%203.png", "data:image/png;base64,AAAA")),
            "not a JPEG");
        addEpub(
            "wrong mimetype", with(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"), "mimetype");

        const QString corrupt = m_dir.filePath(QStringLiteral("%1-crc.epub").arg(++m_files));
        QVERIFY(writeEpub(corrupt, files));
        // The stored data is changed after the archive is written, so it no longer matches the CRC
        // recorded for it.
        QVERIFY(ZipBytes::corruptData(corrupt, part));
        QTest::newRow("stored data not matching its CRC") << corrupt << BookFormat::Epub << "part1.xhtml";

        const QString encrypted = m_dir.filePath(QStringLiteral("%1-encrypted.epub").arg(++m_files));
        {
            // The builder sits in its own block so it is finished with before the row uses the
            // path; only the spine document is encrypted.
            ZipArchiveBuilder archive(encrypted);
            for (const auto &[name, data] : files) {
                if (name == part)
                    archive.addEncrypted(name, data, "secret");
                else
                    archive.addFile(name, data);
            }
            QVERIFY(archive.write());
        }
        QTest::newRow("encrypted spine document") << encrypted << BookFormat::Epub << "part1.xhtml";
    }
}

void BookTest::damagedBooksAreUnreadable()
{
    QFETCH(QString, path);
    QFETCH(BookFormat, format);
    QFETCH(QString, reason);
    // An empty path here means writing the fixture failed.
    QVERIFY(!path.isEmpty());
    const BookContents contents = readBook(path, format);
    QVERIFY(!contents.readable);
    QVERIFY2(contents.problem.contains(reason), qPrintable(contents.problem));
    // Problems must fit on one line.
    QVERIFY2(!contents.problem.contains(u'\n'), qPrintable(contents.problem));
    // An unreadable book must report no pages, not the part it managed to read.
    QVERIFY(contents.pages.isEmpty());
}

void BookTest::truncatedBooksAreUnreadable_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("kept");

    for (const Kind kind : AllKinds) {
        // Eight fractions for each of four kinds give 32 rows; 0.001 shows as "0.1 %" in the name.
        for (const double kept : { 0.001, 0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99 })
            QTest::addRow("%s cut at %.1f %%", qPrintable(nameOf(kind)), kept * 100) << kind << kept;
    }
}

// A cut anywhere before the last record (the MOBI end marker) or, for an
// EPUB, anywhere at all leaves a book that must not pass as whole.
void BookTest::truncatedBooksAreUnreadable()
{
    QFETCH(Kind, kind);
    QFETCH(double, kept);
    const QByteArray whole = readFile(write(kind, fivePages(), QStringLiteral("whole")));
    QVERIFY(whole.size() > 100);
    // The last four bytes are always lost: of 1000 bytes, 0.99 keeps (1000 - 4) * 0.99 = 986.
    const QByteArray cut = whole.left(qsizetype((whole.size() - 4) * kept));
    const BookContents contents = readBook(writeBytes(cut, QStringLiteral("cut")), formatOf(kind));
    QVERIFY(!contents.readable);
    QVERIFY(!contents.problem.isEmpty());
}

void BookTest::changedBytesNeverCrash_data()
{
    QTest::addColumn<Kind>("kind");
    for (const Kind kind : AllKinds)
        QTest::newRow(qPrintable(nameOf(kind))) << kind;
}

// Every few bytes in turn set to 0x00, 0xFF and a random value: whatever
// comes of it, an answer and, when unreadable, a reason. The sanitizer
// build is where this earns its keep.
void BookTest::changedBytesNeverCrash()
{
    QFETCH(Kind, kind);
    SampleBook book = fivePages();
    // Cover and thumbnail are set so that changes also hit the records only they use.
    book.cover = 1;
    book.thumbnail = 2;
    const QByteArray whole = readFile(write(kind, book, QStringLiteral("whole")));
    QVERIFY(!whole.isEmpty());
    // A fixed seed makes the random values, and so any failure, repeat on every run.
    QRandomGenerator random(20261213);
    // One path reused for every try, removed before each write.
    const QString path = m_dir.filePath(QStringLiteral("changed"));
    int unreadable = 0;
    int tries = 0;
    // Every fifth byte of a MOBI and every eleventh of an EPUB is changed, to keep the number of
    // reads bounded.
    const qsizetype step = kind == Kind::Epub2 || kind == Kind::Epub3 ? 11 : 5;
    for (qsizetype at = 0; at < whole.size(); at += step) {
        // Three tries per position; the random value may also be 0x00 or 0xFF.
        for (const int value : { 0x00, 0xFF, int(random.bounded(256)) }) {
            QByteArray changed = whole;
            // Only one byte differs from the whole book on each try.
            changed[at] = char(value);
            // A new file each time: rewriting one in place makes the file
            // system flush it to disk on every close.
            QFile::remove(path);
            QVERIFY(writeFile(path, changed));
            const BookContents contents = readBook(path, formatOf(kind));
            ++tries;
            if (!contents.readable) {
                ++unreadable;
                // A read that fails must always give a reason.
                QVERIFY(!contents.problem.isEmpty());
            }
        }
    }
    // Not every change matters (text, padding), but many do.
    QVERIFY(unreadable > 0);
    // Some changes must still leave a readable book, so the reader does not reject every file it
    // sees.
    QVERIFY(unreadable < tries);
}

// Runs the test object without a GUI application.
QTEST_GUILESS_MAIN(BookTest)
#include "test_book.moc"

// A finished MOBI or AZW3 book gets the page pictures the program encoded in
// place of calibre's, matched by the order the text shows them in. Anything
// that does not match leaves the pictures exactly as they were: a larger book
// is fine, a book with a page swapped or missing is not. In the same rewrite
// every header loses what calibre made up where the document gave nothing.
#include "book/calibrebook.h"
#include "book/mobiheader.h"
#include "book/mobireader.h"
#include "book/mobitext.h"
#include "book/palmdatabase.h"
#include "book/readbook.h"
#include "support/bookfixtures.h"
#include "support/filecontents.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace BookFixtures;

namespace {

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pages as calibre stores them: JPEGs held in an order other than the
// reading order (backwards), with a cover and its thumbnail that the text
// never shows, the last two pictures.
SampleBook calibresBook(int pages)
{
    SampleBook book;
    book.title = QStringLiteral("Scanned Book");
    for (int i = 0; i < pages; ++i)
        book.pictures.append(jpegPicture(900 + 10 * i, 1400, "calibre's " + QByteArray::number(i)));
    book.pictures.append(jpegPicture(900, 1400, "cover"));
    book.pictures.append(jpegPicture(160, 240, "thumbnail"));
    for (int i = pages - 1; i >= 0; --i)
        book.shown.append(i);
    book.cover = pages;
    book.thumbnail = pages + 1;
    book.toc = { { QStringLiteral("One"), 0, 0 }, { QStringLiteral("Two"), 0, 2 } };
    return book;
}

// The pixel size of a picture of calibresBook(), by index.
QSize sizeOf(const SampleBook &book, int picture)
{
    const int pages = int(book.pictures.size()) - 2;
    return picture < pages ? QSize(900 + 10 * picture, 1400) : picture == pages ? QSize(900, 1400) : QSize(160, 240);
}

// Our pictures of the pages in reading order, each of its page's size.
QList<QByteArray> ourPictures(const SampleBook &book, QByteArray (*picture)(int, int, const QByteArray &))
{
    QList<QByteArray> pictures;
    for (int page = 0; page < book.shown.size(); ++page) {
        const QSize size = sizeOf(book, book.shown[page]);
        pictures.append(picture(size.width(), size.height(), "our page " + QByteArray::number(page)));
    }
    return pictures;
}

// The KF8 part's text as the book holds it, before its pieces are put back
// in place: it names each picture by number and type.
QByteArray kf8Text(const QString &path)
{
    const QByteArray book = contentsOf(path);
    const PalmDatabase database(book);
    const qint64 start = kf8PartStart(book);
    return readMobiText(database, start, readMobiHeader(database.record(start)));
}

// The MOBI header's locale code of Russian, as calibre writes it.
constexpr quint32 Russian = 0x19;

// A MOBI header record as calibre lays it out: PalmDOC header, a MOBI
// header of 232 bytes, the EXTH block with the given entries and one to
// four bytes of padding, then the full name.
QByteArray calibreHeader(int version, const QList<QPair<quint32, QByteArray>> &exth, const QByteArray &name)
{
    QByteArray record(16 + 232, '\0');
    patchBigEndian(record, 0, 2, 2);
    record.replace(16, 4, "MOBI");
    patchBigEndian(record, 20, 232, 4);
    patchBigEndian(record, 0x1C, 65001, 4); // UTF-8
    patchBigEndian(record, 0x24, quint32(version), 4);
    patchBigEndian(record, 0x5C, Russian, 4);
    patchBigEndian(record, 0x80, 0x40, 4);
    QByteArray entries;
    for (const auto &[type, value] : exth)
        entries += bigEndian(type, 4) + bigEndian(quint32(8 + value.size()), 4) + value;
    record += "EXTH" + bigEndian(quint32(12 + entries.size()), 4) + bigEndian(quint32(exth.size()), 4) + entries;
    record += QByteArray(4 - record.size() % 4, '\0');
    patchBigEndian(record, 0x54, quint32(record.size()), 4);
    patchBigEndian(record, 0x58, quint32(name.size()), 4);
    return record + name + QByteArray(2, '\0');
}

const QList<QPair<quint32, QByteArray>> calibresEntries { { 100, "Лев Толстой" }, { 106, "2026-12-13T08:30:58+00:00" },
    { 201, bigEndian(0, 4) }, { 524, "ru" } };
const QByteArray calibresName = "Война и мир";

// calibre's book of one text record, or of two parts, MOBI 6 and KF8,
// after a BOUNDARY record.
QList<QByteArray> calibresRecords(bool joint, int version)
{
    const QByteArray text = "<html><body><p>page</p></body></html>";
    if (!joint)
        return { calibreHeader(version, calibresEntries, calibresName), text };
    return { calibreHeader(
                 6, calibresEntries + QList<QPair<quint32, QByteArray>> { { 121, bigEndian(3, 4) } }, calibresName),
        text, "BOUNDARY", calibreHeader(8, calibresEntries, calibresName), text };
}

} // namespace

Q_DECLARE_METATYPE(BookFormat)
Q_DECLARE_METATYPE(BookFixtures::SampleBook)

class CalibreBookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesTakeOurPictures_data();
    void pagesTakeOurPictures();
    void mismatchLeavesTheBookAlone_data();
    void mismatchLeavesTheBookAlone();
    void mismatchStillLosesWhatCalibreMadeUp();
    void kindleBooksLoseTheConversionDate_data();
    void kindleBooksLoseTheConversionDate();
    void uneditableHeaderKeepsWhatCalibreMadeUp();

private:
    QString write(BookFormat format, const SampleBook &book);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void CalibreBookTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString CalibreBookTest::write(BookFormat format, const SampleBook &book)
{
    const QString path = m_dir.filePath(QStringLiteral("%1.%2").arg(++m_files).arg(fileExtension(format)));
    const QList<QByteArray> records = format == BookFormat::Mobi ? mobi6Records(book) : kf8Records(book);
    return writeFile(path, palmDatabase(records)) ? path : QString();
}

void CalibreBookTest::pagesTakeOurPictures_data()
{
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<int>("pages");
    QTest::newRow("MOBI, GIF pages") << BookFormat::Mobi << 4;
    QTest::newRow("AZW3, PNG pages") << BookFormat::Azw3 << 4;
    QTest::newRow("AZW3, a text of several records") << BookFormat::Azw3 << 60;
}

void CalibreBookTest::pagesTakeOurPictures()
{
    QFETCH(BookFormat, format);
    QFETCH(int, pages);
    SampleBook book = calibresBook(pages);
    book.authors = QStringList { QStringLiteral("Unknown") };
    const QString path = write(format, book);
    const BookContents before = readBook(path, format);
    QVERIFY2(before.readable, qPrintable(before.problem));
    const QByteArray type = format == BookFormat::Mobi ? "gif" : "png";

    const QList<QByteArray> pictures = ourPictures(book, format == BookFormat::Mobi ? gifPicture : pngPicture);
    CalibreBookChanges changes;
    changes.pictures = pictures;
    changes.removeAuthor = true;
    QCOMPARE(finishCalibreBook(path, format, changes), QString());

    const BookContents after = readBook(path, format);
    QVERIFY2(after.readable, qPrintable(after.problem));
    QCOMPARE(after.pages.size(), pictures.size());
    for (int page = 0; page < pictures.size(); ++page) {
        QCOMPARE(after.pages[page].digest, digestOf(pictures[page]));
        QCOMPARE(after.pages[page].record, before.pages[page].record);
    }
    // Everything else as calibre made it.
    QVERIFY(after.cover);
    QCOMPARE(after.cover->digest, before.cover->digest);
    QCOMPARE(after.title, book.title);
    QCOMPARE(after.authors, QStringList());
    QCOMPARE(after.toc.size(), 2);
    QCOMPARE(after.toc[1].pageIndex, 2);
    // KF8 text names every page's picture by its new type, and nothing else
    // by JPEG: the cover is not in the text.
    if (format == BookFormat::Azw3) {
        const QByteArray text = kf8Text(path);
        QCOMPARE(text.count("?mime=image/" + type + "\" "), qsizetype(pages));
        QCOMPARE(text.count("image/jpeg"), qsizetype(0));
    }
    // Replaced whole: no other file is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), m_files);
}

void CalibreBookTest::mismatchLeavesTheBookAlone_data()
{
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<SampleBook>("book");
    QTest::addColumn<QList<QByteArray>>("pictures");
    QTest::addColumn<QString>("problem");

    const SampleBook book = calibresBook(4);
    const QList<QByteArray> gifs = ourPictures(book, gifPicture);

    QTest::newRow("a page fewer") << BookFormat::Mobi << book << gifs.mid(1) << "shows 4 pictures for 3 pages";
    QList<QByteArray> swapped = gifs;
    swapped.swapItemsAt(0, 1);
    QTest::newRow("two pages swapped") << BookFormat::Mobi << book << swapped
                                       << "page 1 is 930x1400 pixels in the book";
    QTest::newRow("PNG into a MOBI") << BookFormat::Mobi << book << ourPictures(book, pngPicture)
                                     << "which a MOBI book cannot show";
    QList<QByteArray> notPicture = gifs;
    notPicture[3] = "GIF8";
    QTest::newRow("no picture") << BookFormat::Azw3 << book << notPicture << "page 4 is no image";

    SampleBook twice = book;
    twice.shown = { 3, 0, 0, 1 };
    QList<QByteArray> different = ourPictures(twice, gifPicture);
    QTest::newRow("one record shown as two pages")
        << BookFormat::Azw3 << twice << different << "is shown as two different pages";

    SampleBook coverShown = book;
    coverShown.shown = { 4, 0, 3, 1 }; // the cover is picture 4
    QTest::newRow("a page from the cover's record")
        << BookFormat::Mobi << coverShown << ourPictures(coverShown, gifPicture) << "from the cover's record";
}

void CalibreBookTest::mismatchLeavesTheBookAlone()
{
    QFETCH(BookFormat, format);
    QFETCH(SampleBook, book);
    QFETCH(QList<QByteArray>, pictures);
    QFETCH(QString, problem);
    const QString path = write(format, book);
    const QByteArray original = contentsOf(path);

    CalibreBookChanges changes;
    changes.pictures = pictures;
    const QString said = finishCalibreBook(path, format, changes);
    QVERIFY2(said.contains(problem), qPrintable(said));
    QCOMPARE(contentsOf(path), original);
}

// Pictures that do not match keep calibre's, and the book still loses the
// author calibre made up.
void CalibreBookTest::mismatchStillLosesWhatCalibreMadeUp()
{
    SampleBook book = calibresBook(4);
    book.authors = QStringList { QStringLiteral("Unknown") };
    const QString path = write(BookFormat::Azw3, book);
    const BookContents before = readBook(path, BookFormat::Azw3);
    QVERIFY2(before.readable, qPrintable(before.problem));

    CalibreBookChanges changes;
    changes.pictures = ourPictures(book, pngPicture).mid(1);
    changes.removeAuthor = true;
    const QString said = finishCalibreBook(path, BookFormat::Azw3, changes);
    QVERIFY2(said.contains(QStringLiteral("shows 4 pictures for 3 pages")), qPrintable(said));

    const BookContents after = readBook(path, BookFormat::Azw3);
    QVERIFY2(after.readable, qPrintable(after.problem));
    QCOMPARE(after.authors, QStringList());
    QCOMPARE(after.pages.size(), before.pages.size());
    for (int page = 0; page < before.pages.size(); ++page)
        QCOMPARE(after.pages[page].digest, before.pages[page].digest);
}

void CalibreBookTest::kindleBooksLoseTheConversionDate_data()
{
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<bool>("joint");
    QTest::addColumn<bool>("dateKept");
    QTest::addColumn<bool>("authorKept");
    QTest::addColumn<bool>("languageKept");

    QTest::newRow("MOBI 6") << BookFormat::Mobi << false << false << true << true;
    QTest::newRow("MOBI 6 and KF8") << BookFormat::Mobi << true << false << true << true;
    QTest::newRow("AZW3") << BookFormat::Azw3 << false << false << true << true;
    QTest::newRow("the document's own date") << BookFormat::Azw3 << false << true << true << true;
    QTest::newRow("no author") << BookFormat::Azw3 << false << true << false << true;
    QTest::newRow("undetermined language") << BookFormat::Azw3 << false << false << true << false;
    QTest::newRow("nothing named, MOBI 6 and KF8") << BookFormat::Mobi << true << false << false << false;
}

// Every header loses its date record, the "Unknown" calibre put in when no
// author was given and the language (its record and its locale code) when
// none was named, and everything else (other records, the name, the records
// after the header) stays as it was.
void CalibreBookTest::kindleBooksLoseTheConversionDate()
{
    QFETCH(BookFormat, format);
    QFETCH(bool, joint);
    QFETCH(bool, dateKept);
    QFETCH(bool, authorKept);
    QFETCH(bool, languageKept);
    const QList<QByteArray> records = calibresRecords(joint, format == BookFormat::Azw3 ? 8 : 6);
    const QString path = m_dir.filePath(QStringLiteral("%1.%2").arg(++m_files).arg(fileExtension(format)));
    QVERIFY(writeFile(path, palmDatabase(records)));

    CalibreBookChanges changes;
    changes.removeDate = !dateKept;
    changes.removeAuthor = !authorKept;
    changes.removeLanguage = !languageKept;
    QCOMPARE(finishCalibreBook(path, format, changes), QString());

    const QByteArray data = contentsOf(path);
    const PalmDatabase database(data);
    QCOMPARE(database.recordCount(), records.size());
    for (int index = 0; index < records.size(); ++index) {
        if (!records[index].contains("MOBI")) {
            QCOMPARE(database.record(index).toByteArray(), records[index]);
            continue;
        }
        const MobiHeader header = readMobiHeader(database.record(index));
        QCOMPARE(header.fullName, QString::fromUtf8(calibresName));
        QCOMPARE(header.exthValues(106).isEmpty(), !dateKept);
        QCOMPARE(
            header.exthValues(100), authorKept ? QList<QByteArray> { calibresEntries[0].second } : QList<QByteArray>());
        QCOMPARE(header.exthValues(524), languageKept ? QList<QByteArray> { "ru" } : QList<QByteArray>());
        const QByteArray locale = database.record(index).sliced(0x5C, 4).toByteArray();
        QCOMPARE(locale, bigEndian(languageKept ? Russian : 0u, 4));
        QCOMPARE(header.exth.size(),
            calibresEntries.size() - (dateKept ? 0 : 1) - (authorKept ? 0 : 1) - (languageKept ? 0 : 1)
                + (joint && index == 0 ? 1 : 0));
    }
}

// A header not laid out as calibre lays it out keeps every entry, and says
// what stays.
void CalibreBookTest::uneditableHeaderKeepsWhatCalibreMadeUp()
{
    QList<QByteArray> records = calibresRecords(false, 8);
    patchBigEndian(records[0], 0x54, 16 + 232 + 8, 4); // the full name inside the EXTH block
    const QString path = m_dir.filePath(QStringLiteral("%1.azw3").arg(++m_files));
    QVERIFY(writeFile(path, palmDatabase(records)));
    const QByteArray original = contentsOf(path);

    CalibreBookChanges changes;
    changes.removeDate = true;
    changes.removeAuthor = true;
    const QString said = finishCalibreBook(path, BookFormat::Azw3, changes);
    QCOMPARE(said,
        QStringLiteral("the conversion date stays in the book as its publication date; "
                       "calibre's author \"Unknown\" stays in the book"));
    QCOMPARE(contentsOf(path), original);
}

QTEST_GUILESS_MAIN(CalibreBookTest)
#include "test_calibrebook.moc"

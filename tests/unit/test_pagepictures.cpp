// A finished MOBI or AZW3 book gets the page pictures the program encoded in
// place of calibre's, matched by the order the text shows them in. Anything
// that does not match leaves the book exactly as it was: a larger book is
// fine, a book with a page swapped or missing is not.
#include "book/mobiheader.h"
#include "book/mobireader.h"
#include "book/mobitext.h"
#include "book/pagepictures.h"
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

} // namespace

Q_DECLARE_METATYPE(BookFormat)
Q_DECLARE_METATYPE(BookFixtures::SampleBook)

class PagePicturesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesTakeOurPictures_data();
    void pagesTakeOurPictures();
    void mismatchLeavesTheBookAlone_data();
    void mismatchLeavesTheBookAlone();

private:
    QString write(BookFormat format, const SampleBook &book);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void PagePicturesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString PagePicturesTest::write(BookFormat format, const SampleBook &book)
{
    const QString path = m_dir.filePath(QStringLiteral("%1.%2").arg(++m_files).arg(fileExtension(format)));
    const QList<QByteArray> records = format == BookFormat::Mobi ? mobi6Records(book) : kf8Records(book);
    return writeFile(path, palmDatabase(records)) ? path : QString();
}

void PagePicturesTest::pagesTakeOurPictures_data()
{
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<int>("pages");
    QTest::newRow("MOBI, GIF pages") << BookFormat::Mobi << 4;
    QTest::newRow("AZW3, PNG pages") << BookFormat::Azw3 << 4;
    QTest::newRow("AZW3, a text of several records") << BookFormat::Azw3 << 60;
}

void PagePicturesTest::pagesTakeOurPictures()
{
    QFETCH(BookFormat, format);
    QFETCH(int, pages);
    const SampleBook book = calibresBook(pages);
    const QString path = write(format, book);
    const BookContents before = readBook(path, format);
    QVERIFY2(before.readable, qPrintable(before.problem));
    const QByteArray type = format == BookFormat::Mobi ? "gif" : "png";

    const QList<QByteArray> pictures = ourPictures(book, format == BookFormat::Mobi ? gifPicture : pngPicture);
    QCOMPARE(replacePagePictures(path, format, pictures), QString());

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

void PagePicturesTest::mismatchLeavesTheBookAlone_data()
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

void PagePicturesTest::mismatchLeavesTheBookAlone()
{
    QFETCH(BookFormat, format);
    QFETCH(SampleBook, book);
    QFETCH(QList<QByteArray>, pictures);
    QFETCH(QString, problem);
    const QString path = write(format, book);
    const QByteArray original = contentsOf(path);

    const QString said = replacePagePictures(path, format, pictures);
    QVERIFY2(said.contains(problem), qPrintable(said));
    QCOMPARE(contentsOf(path), original);
}

QTEST_GUILESS_MAIN(PagePicturesTest)
#include "test_pagepictures.moc"

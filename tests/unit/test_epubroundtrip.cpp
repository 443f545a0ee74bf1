// The book library's EPUB writer and reader against each other: what the
// writer is given comes back from the reader as it went in (the pictures,
// each word at its place, the outline at its depth, title, author and
// language), so the two cannot drift apart on the layout they share.

#include "book/bookfault.h"
#include "book/epubwriter.h"
#include "book/readbook.h"
#include "support/bookfixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace BookFixtures;

namespace {

struct RoundTrip {
    BookMetadata metadata;
    QList<BookPage> pages;
    QList<TocEntry> outline;
    QList<TocEntry> toc; // as the reader should find it
};

BookPage page(BookPage::Format format, int width, int height, const QList<BookWord> &words = {})
{
    BookPage page;
    page.format = format;
    page.size = QSize(width, height);
    const QByteArray tag = "page " + QByteArray::number(width);
    page.picture = format == BookPage::Format::Png ? pngPicture(width, height, tag)
        : format == BookPage::Format::Gif          ? gifPicture(width, height, tag)
                                                   : jpegPicture(width, height, tag);
    page.words = words;
    return page;
}

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QString describe(const QList<TocEntry> &toc)
{
    QStringList entries;
    for (const TocEntry &entry : toc)
        entries << QStringLiteral("%1/%2/%3").arg(entry.title).arg(entry.level).arg(entry.pageIndex);
    return entries.join(QStringLiteral(", "));
}

} // namespace

Q_DECLARE_METATYPE(RoundTrip)

class EpubRoundTripTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsBackWhatWasWritten_data();
    void readsBackWhatWasWritten();
    void nothingIsLeftWithoutCommit();
};

void EpubRoundTripTest::readsBackWhatWasWritten_data()
{
    QTest::addColumn<RoundTrip>("trip");

    // Words in several scripts, with what XML escapes and a letter beyond
    // the Basic Multilingual Plane.
    const QList<BookWord> words { { QStringLiteral("Война"), QRect(40, 100, 180, 36) },
        { QStringLiteral("и"), QRect(230, 100, 20, 36) }, { QStringLiteral("日本語"), QRect(40, 150, 120, 40) },
        { QStringLiteral("<a&b>\"'"), QRect(170, 150, 200, 40) }, { QStringLiteral("𝔘𝔫𝔦"), QRect(0, 0, 1, 1) },
        { QStringLiteral("مرحبا"), QRect(380, 150, 90, 40) } };

    RoundTrip text;
    text.metadata = { QStringLiteral("Война и мир"), QStringLiteral("Лев Толстой"), QStringLiteral("ru"), {} };
    text.pages = { page(BookPage::Format::Jpeg, 600, 800, words), page(BookPage::Format::Png, 610, 800),
        page(BookPage::Format::Gif, 620, 800, words.mid(2)) };
    text.outline = { { QStringLiteral("Том первый"), 0, 0 }, { QStringLiteral("Часть 1"), 1, 1 },
        { QStringLiteral("Глава «I»"), 2, 1 }, { QStringLiteral("Часть 2"), 1, 2 },
        { QStringLiteral("Том второй"), 0, 2 } };
    text.toc = text.outline;
    QTest::newRow("text in several scripts, outline three deep") << text;

    RoundTrip bare;
    bare.metadata = { QStringLiteral("Untitled"), {}, QStringLiteral("und"), {} };
    bare.pages = { page(BookPage::Format::Png, 400, 300), page(BookPage::Format::Png, 300, 400) };
    // Without an outline the contents lead from the title to the first page.
    bare.toc = { { QStringLiteral("Untitled"), 0, 0 } };
    QTest::newRow("no outline, no author, language undetermined") << bare;

    RoundTrip steps;
    steps.metadata
        = { QStringLiteral("Steps"), QStringLiteral("A. Author"), QStringLiteral("en"), QStringLiteral("1869-03") };
    steps.pages = { page(BookPage::Format::Jpeg, 500, 700), page(BookPage::Format::Jpeg, 510, 700),
        page(BookPage::Format::Jpeg, 520, 700) };
    // A first entry below the top and a step down by two are put one level
    // below the entry before; two entries may lead to one page.
    steps.outline = { { QStringLiteral("Deep first"), 2, 0 }, { QStringLiteral("Top"), 0, 1 },
        { QStringLiteral("Two down"), 2, 1 }, { QStringLiteral("  Spaced\tout  "), 1, 2 } };
    steps.toc = { { QStringLiteral("Deep first"), 0, 0 }, { QStringLiteral("Top"), 0, 1 },
        { QStringLiteral("Two down"), 1, 1 }, { QStringLiteral("Spaced out"), 1, 2 } };
    QTest::newRow("outline out of step, with a date") << steps;
}

void EpubRoundTripTest::readsBackWhatWasWritten()
{
    QFETCH(RoundTrip, trip);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.epub"));
    try {
        EpubWriter writer(path.toStdString());
        for (const BookPage &page : std::as_const(trip.pages))
            writer.addPage(page);
        writer.commit(trip.metadata, trip.outline);
    } catch (const BookFault &fault) {
        QFAIL(qPrintable(fault.reason()));
    }

    const BookContents book = readBook(path, BookFormat::Epub);
    QVERIFY2(book.readable, qPrintable(book.problem));
    QCOMPARE(book.title, trip.metadata.title);
    QCOMPARE(book.authors, trip.metadata.author.isEmpty() ? QStringList() : QStringList { trip.metadata.author });
    QCOMPARE(book.language, trip.metadata.language);

    QCOMPARE(book.pages.size(), trip.pages.size());
    QCOMPARE(book.pageText.size(), trip.pages.size());
    const QByteArray formats[] = { "jpeg", "png", "gif" };
    for (qsizetype index = 0; index < trip.pages.size(); ++index) {
        const BookPage &written = trip.pages[index];
        QCOMPARE(book.pages[index].digest, digestOf(written.picture));
        QCOMPARE(book.pages[index].size, written.size);
        QCOMPARE(book.pages[index].format, formats[int(written.format)]);
        QCOMPARE(book.pageText[index].size(), written.words.size());
        for (qsizetype word = 0; word < written.words.size(); ++word) {
            QCOMPARE(book.pageText[index][word].text, written.words[word].text);
            QCOMPARE(book.pageText[index][word].box, written.words[word].box);
        }
    }
    QVERIFY(book.cover);
    QCOMPARE(book.cover->digest, digestOf(trip.pages.first().picture));
    QCOMPARE(describe(book.toc), describe(trip.toc));
}

// A writer that goes without commit() leaves neither the book nor its
// temporary files.
void EpubRoundTripTest::nothingIsLeftWithoutCommit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        EpubWriter writer(dir.filePath(QStringLiteral("book.epub")).toStdString());
        writer.addPage(page(BookPage::Format::Png, 400, 300));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(EpubRoundTripTest)
#include "test_epubroundtrip.moc"

#include "book/mobiheader.h"
#include "book/mobitext.h"
#include "book/palmdatabase.h"
#include "book/readbook.h"
#include "convert/conversionrun.h"
#include "support/conversionfakes.h"
#include "support/djvufixtures.h"
#include "support/requiredtools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace DjVuFixtures;

namespace {

// Pages of growing width, the last one landscape, so the order of the
// book's pictures shows in their proportions.
QList<FixturePage> distinctPages()
{
    QList<FixturePage> pages;
    for (int width : { 500, 560, 620 })
        pages.append({ PageKind::Bitonal, width, 800, 300 });
    pages.append({ PageKind::Colour, 900, 600, 300 });
    return pages;
}

const QString Title = QStringLiteral("Война и мир — 戦争と平和");
const QString Author = QStringLiteral("Лев Толстой");

QStringList tocTitles(const BookContents &book)
{
    QStringList titles;
    for (const TocEntry &entry : book.toc)
        titles << entry.title;
    return titles;
}

// The markup of a MOBI or AZW3 book (the MOBI 6 part of a joint file) with
// the CSS a KF8 book keeps after it, and every header's EXTH entries.
struct KindleText {
    QByteArray markup;
    QList<MobiHeader> headers;
};

KindleText kindleText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    const PalmDatabase database(data);
    KindleText text;
    text.headers << readMobiHeader(database.record(0));
    text.markup = readMobiText(database, 0, text.headers.first());
    if (const std::optional<quint32> kf8 = text.headers.first().exthNumber(121))
        text.headers << readMobiHeader(database.record(*kf8));
    return text;
}

} // namespace

// The whole chain with the real tools into each book format: every page in
// order, the document's title and author, its outline as the table of
// contents, pages fitted to a screen.
class BooksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void everyFormatCarriesPagesTitleAndContents_data();
    void everyFormatCarriesPagesTitleAndContents();
    void pageIdTargetsResolve();
    void shortOutlines_data();
    void shortOutlines();
    void pagesFitTheChosenScreen_data();
    void pagesFitTheChosenScreen();
    void kindleBooksOpenOnPageOneAndEndOnTheLast_data();
    void kindleBooksOpenOnPageOneAndEndOnTheLast();
    void theDocumentsYearIsThePublicationDate();

private:
    BookContents convert(const QString &document, BookOptions options);

    QTemporaryDir m_root;
    QString m_described;
    QString m_out;
    QString m_work;
};

void BooksTest::initTestCase()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    QVERIFY(m_root.isValid());
    const QString sources = m_root.filePath(QStringLiteral("sources"));
    QVERIFY(QDir().mkpath(sources));
    m_described = makeMultiPageDjVu(sources, distinctPages(), QStringLiteral("described"));
    QVERIFY(!m_described.isEmpty());
    QVERIFY(describeDjVu(m_described,
        QStringLiteral("(bookmarks (\"Часть первая\" \"#1\" (\"Глава 1\" \"#2\") (\"第二章\" \"#3\"))"
                       " (\"Эпилог\" \"#4\"))"),
        { { QStringLiteral("title"), Title }, { QStringLiteral("author"), Author } }));
}

void BooksTest::init()
{
    m_out = m_root.filePath(QStringLiteral("out-%1").arg(QTest::currentTestFunction()));
    m_work = m_root.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(m_out) && QDir().mkpath(m_work));
    QVERIFY(QFile::setPermissions(m_work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("TEMP", QFile::encodeName(m_work));
}

BookContents BooksTest::convert(const QString &document, BookOptions options)
{
    FakeConversionHost host;
    host.folderText = m_out;
    host.options = options;
    host.list.items << document;
    ConversionRun run(host);
    run.run();
    if (host.reports.size() != 1 || host.reports.first().state != ItemReport::State::Converted) {
        qWarning() << "not converted:" << (host.reports.isEmpty() ? QString() : host.reports.first().reason);
        return {};
    }
    return readBook(host.reports.first().output, options.format);
}

void BooksTest::everyFormatCarriesPagesTitleAndContents_data()
{
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<QByteArray>("textPictures");
    // calibre's MOBI keeps a flat table of contents. Its text pages are GIFs
    // of a few grey levels, which its MOBI 6 part shows as well.
    QTest::newRow("mobi") << BookFormat::Mobi << false << QByteArray("gif");
    QTest::newRow("azw3") << BookFormat::Azw3 << true << QByteArray("png");
    QTest::newRow("epub") << BookFormat::Epub << true << QByteArray("png");
}

void BooksTest::everyFormatCarriesPagesTitleAndContents()
{
    QFETCH(BookFormat, format);
    QFETCH(bool, nested);
    QFETCH(QByteArray, textPictures);

    const BookContents book = convert(m_described, { format, {}, false });

    QVERIFY2(book.readable, qPrintable(book.problem));
    QCOMPARE(book.pages.size(), 4);
    // The pictures made for the book, not calibre's JPEGs of them.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(book.pages.at(i).format, textPictures);
    QCOMPARE(book.pages.at(3).format, QByteArray("jpeg"));
    for (int i = 1; i < book.pages.size(); ++i) {
        const QSize before = book.pages.at(i - 1).size;
        const QSize now = book.pages.at(i).size;
        QVERIFY2(double(now.width()) / now.height() > double(before.width()) / before.height(),
            qPrintable(QStringLiteral("page %1 out of order").arg(i + 1)));
    }
    QCOMPARE(book.title, Title);
    QCOMPARE(book.authors, QStringList({ Author }));
    QVERIFY(book.cover.has_value());
    const QStringList titles = tocTitles(book);
    for (const char *title : { "Часть первая", "Глава 1", "第二章", "Эпилог" })
        QVERIFY2(titles.contains(QString::fromUtf8(title)), qPrintable(titles.join(u'|')));
    if (nested) {
        const auto chapter = std::find_if(book.toc.cbegin(), book.toc.cend(),
            [](const TocEntry &entry) { return entry.title == QStringLiteral("Глава 1"); });
        QCOMPARE(chapter->level, 1);
    }
    QCOMPARE(QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void BooksTest::pageIdTargetsResolve()
{
    const QString document = makeMultiPageDjVu(
        m_root.filePath(QStringLiteral("sources")), pagesOf(PageKind::Bitonal, 4), QStringLiteral("ids"));
    QVERIFY(!document.isEmpty());
    QVERIFY(describeDjVu(document,
        QStringLiteral("(bookmarks (\"One\" \"#page0001.djvu\") (\"Three\" \"#page0003.djvu\")"
                       " (\"Nowhere\" \"#page0099.djvu\") (\"Four\" \"#4\"))"),
        {}));

    const BookContents book = convert(document, { BookFormat::Epub, {}, false });

    QVERIFY2(book.readable, qPrintable(book.problem));
    QCOMPARE(book.pages.size(), 4);
    const QStringList titles = tocTitles(book);
    QVERIFY2(titles.contains(QStringLiteral("Three")) && titles.contains(QStringLiteral("Four")),
        qPrintable(titles.join(u'|')));
    QVERIFY(!titles.contains(QStringLiteral("Nowhere")));
    // Without metadata the title is the file's name, as it has always been.
    QCOMPARE(book.title, QStringLiteral("ids"));
}

void BooksTest::shortOutlines_data()
{
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<QStringList>("titles");
    // calibre makes a table of contents from an outline of three entries or
    // more; the program leaves a shorter outline out, as calibre would.
    QTest::newRow("mobi") << BookFormat::Mobi << QStringList {};
    // The EPUB is the program's own: every outline is its contents.
    QTest::newRow("epub") << BookFormat::Epub << QStringList { "A", "B" };
}

void BooksTest::shortOutlines()
{
    QFETCH(BookFormat, format);
    QFETCH(QStringList, titles);
    const QString document = makeMultiPageDjVu(m_root.filePath(QStringLiteral("sources")),
        pagesOf(PageKind::Bitonal, 3), QStringLiteral("short-%1").arg(QTest::currentDataTag()));
    QVERIFY(!document.isEmpty());
    QVERIFY(describeDjVu(document, QStringLiteral("(bookmarks (\"A\" \"#1\") (\"B\" \"#3\"))"), {}));

    const BookContents book = convert(document, { format, {}, false });

    QVERIFY2(book.readable, qPrintable(book.problem));
    QCOMPARE(book.pages.size(), 3);
    const QStringList found = tocTitles(book);
    QCOMPARE(found.contains(QStringLiteral("A")) || found.contains(QStringLiteral("B")), !titles.isEmpty());
    if (!titles.isEmpty()) {
        QCOMPARE(found, titles);
        QCOMPARE(book.toc.at(1).pageIndex, 2);
    }
}

void BooksTest::pagesFitTheChosenScreen_data()
{
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<bool>("exact");
    QTest::newRow("azw3") << BookFormat::Azw3 << false;
    // The EPUB holds the pictures as they were rendered for the screen.
    QTest::newRow("epub") << BookFormat::Epub << true;
}

void BooksTest::pagesFitTheChosenScreen()
{
    QFETCH(BookFormat, format);
    QFETCH(bool, exact);
    const QString document = makeMultiPageDjVu(m_root.filePath(QStringLiteral("sources")),
        { { PageKind::Bitonal, 2000, 2800, 400 }, { PageKind::Bitonal, 2800, 2000, 400 } },
        QStringLiteral("large-%1").arg(QTest::currentDataTag()));
    QVERIFY(!document.isEmpty());

    const BookContents book = convert(document, { format, QSize(1072, 1448), false });

    QVERIFY2(book.readable, qPrintable(book.problem));
    QCOMPARE(book.pages.size(), 2);
    for (const BookImage &page : book.pages)
        QVERIFY2(page.size.width() <= 1072 && page.size.height() <= 1448,
            qPrintable(QStringLiteral("%1x%2").arg(page.size.width()).arg(page.size.height())));
    // The landscape page stays whole and upright.
    QVERIFY(book.pages.last().size.width() > book.pages.last().size.height());
    if (exact) {
        QCOMPARE(book.pages.first().size, QSize(1034, 1448));
        QCOMPARE(book.pages.last().size, QSize(1072, 765));
    }
}

void BooksTest::kindleBooksOpenOnPageOneAndEndOnTheLast_data()
{
    QTest::addColumn<BookFormat>("format");
    QTest::newRow("mobi") << BookFormat::Mobi;
    QTest::newRow("azw3") << BookFormat::Azw3;
}

// What calibre's viewer showed: an empty screen before page 1 (the 1em top
// margin of the paragraph that holds a page picture as tall as the screen),
// pdftohtml's "Document Outline" page of links and calibre's contents page
// after the last page, and the day of conversion as publication date. The
// book's own table of contents and its cover stay.
void BooksTest::kindleBooksOpenOnPageOneAndEndOnTheLast()
{
    QFETCH(BookFormat, format);

    const BookContents book = convert(m_described, { format, QSize(1072, 1448), false });

    QVERIFY2(book.readable, qPrintable(book.problem));
    QCOMPARE(book.pages.size(), 4);
    QVERIFY(book.cover.has_value());
    QCOMPARE(book.toc.size(), 4);
    const KindleText text = kindleText(m_out + QStringLiteral("/described.") + fileExtension(format));
    QVERIFY(!text.headers.isEmpty());
    QCOMPARE(text.markup.count("<img"), 4);
    for (const char *extra : { "Document Outline", "Table of Contents", "Часть первая" })
        QVERIFY2(!text.markup.contains(extra), extra);
    QVERIFY(!text.markup.left(text.markup.indexOf("<img")).contains("<mbp:pagebreak"));
    if (format == BookFormat::Mobi) {
        // MOBI 6 keeps margins as the height of each paragraph.
        static const QRegularExpression pictureParagraph(QStringLiteral(R"re(<p[^>]*height="([^"]*)"[^>]*><img)re"));
        int paragraphs = 0;
        for (const QRegularExpressionMatch &match : pictureParagraph.globalMatch(QString::fromUtf8(text.markup))) {
            QCOMPARE(match.captured(1), QStringLiteral("0pt"));
            ++paragraphs;
        }
        QCOMPARE(paragraphs, 4);
        // Readers of KF8 get a part without MOBI 6's closing page break.
        QCOMPARE(text.headers.size(), 2);
        QVERIFY(text.headers.last().isKf8());
    } else {
        // The program's own KF8: every page a document of its picture's
        // size, the picture at its top left corner and nothing else shown.
        QCOMPARE(text.markup.count("<body style=\"width:"), 4);
        QCOMPARE(text.markup.count("<img class=\"page\""), 4);
        QCOMPARE(text.headers.size(), 1);
    }
    for (const MobiHeader &header : text.headers)
        QVERIFY2(header.exthValues(106).isEmpty(), header.exthValues(106).value(0).constData());
}

void BooksTest::theDocumentsYearIsThePublicationDate()
{
    const QString document = makeMultiPageDjVu(
        m_root.filePath(QStringLiteral("sources")), pagesOf(PageKind::Bitonal, 1), QStringLiteral("dated"));
    QVERIFY(!document.isEmpty());
    QVERIFY(describeDjVu(document, {}, { { QStringLiteral("year"), QStringLiteral("1869") } }));

    QVERIFY(convert(document, { BookFormat::Azw3, {}, false }).readable);

    const KindleText text = kindleText(m_out + QStringLiteral("/dated.azw3"));
    QVERIFY(!text.headers.isEmpty());
    const QList<QByteArray> dates = text.headers.first().exthValues(106);
    QCOMPARE(dates.size(), 1);
    QVERIFY2(dates.first().startsWith("1869-"), dates.first().constData());
}

QTEST_GUILESS_MAIN(BooksTest)
#include "test_books.moc"

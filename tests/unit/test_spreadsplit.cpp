// DjVuConvert's /split: a scan of two pages side by side becomes two pages
// of the book, in reading order, each with its own words; a landscape page
// without a gutter stays whole. The EPUB shows order and words, the TIFF
// chain's files show that every format gets the same pages and the caller
// learns how many there are.

#include "book/readbook.h"
#include "support/djvufixtures.h"
#include "support/scanpages.h"
#include "support/spreadpages.h"
#include "support/tiffpages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace DjVuFixtures;
using namespace ScanPages;
using namespace SpreadPages;

namespace {

const QString kProgram = QStringLiteral(QUARVEL_TOOLSET_DIR "/DjVuConvert.exe");

using Metadata = QList<QPair<QString, QString>>;

struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Run runConvert(const QStringList &arguments)
{
    QProcess process;
    process.start(kProgram, arguments);
    process.waitForFinished(120000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

// The words each source page carries: one at the left, one at the right
// (on the last page, one alone).
FixtureText wordsOf(int page, QSize size, const QString &left, const QString &right)
{
    FixtureText text { page, size, {} };
    QList<FixtureWord> line { { left, QRect(200, 160, 200, 40) } };
    if (!right.isEmpty())
        line << FixtureWord { right, QRect(1540, 160, 200, 40) };
    text.lines << line;
    return text;
}

} // namespace

class TestSpreadSplit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void spreadsBecomeTwoPagesInReadingOrder_data();
    void spreadsBecomeTwoPagesInReadingOrder();
    void unreadablePageStaysOnePlaceholder();
};

void TestSpreadSplit::initTestCase()
{
    if (!djvuToolsAvailable())
        QSKIP("DjVuLibre's tools are not installed");
    QVERIFY(QFile::exists(kProgram));
}

void TestSpreadSplit::spreadsBecomeTwoPagesInReadingOrder_data()
{
    QTest::addColumn<QString>("first"); // spread, ruled or columns
    QTest::addColumn<Metadata>("metadata");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<QStringList>>("pageWords"); // the book's pages
    QTest::addColumn<int>("secondAt"); // the book's page (from 1) the outline's entry for page 2 leads to

    const QList<QStringList> leftFirst { { "alpha" }, { "omega" }, { "next" } };
    const QList<QStringList> rightFirst { { "omega" }, { "alpha" }, { "next" } };
    const QList<QStringList> whole { { "alpha", "omega" }, { "next" } };
    QTest::newRow("spread") << "spread" << Metadata {} << QStringList {} << leftFirst << 3;
    QTest::newRow("spread trimmed") << "spread" << Metadata { { "language", "English" } }
                                    << QStringList { "/trim", "/fit=1072x1448" } << leftFirst << 3;
    QTest::newRow("Arabic reads right to left")
        << "spread" << Metadata { { "language", "ar" } } << QStringList {} << rightFirst << 3;
    QTest::newRow("Hebrew by name") << "spread" << Metadata { { "lang", "Hebrew" } } << QStringList { "/trim" }
                                    << rightFirst << 3;
    QTest::newRow("direction stated") << "spread" << Metadata { { "direction", "rtl" } } << QStringList {} << rightFirst
                                      << 3;
    QTest::newRow("stated direction wins")
        << "spread" << Metadata { { "language", "ar" }, { "direction", "ltr" } } << QStringList {} << leftFirst << 3;
    QTest::newRow("ruled table") << "ruled" << Metadata {} << QStringList { "/trim" } << whole << 2;
    QTest::newRow("table of close columns") << "columns" << Metadata {} << QStringList {} << whole << 2;
}

void TestSpreadSplit::spreadsBecomeTwoPagesInReadingOrder()
{
    QFETCH(QString, first);
    QFETCH(Metadata, metadata);
    QFETCH(QStringList, options);
    QFETCH(QList<QStringList>, pageWords);
    QFETCH(int, secondAt);
    QTemporaryDir dir;
    const ScanPage firstPage = first == "spread" ? spread() : first == "ruled" ? ruledTable() : columnTable();
    const QString djvu = makeScanDjVu(dir.path(), { firstPage, portraitPage() }, QStringLiteral("book"));
    QVERIFY(!djvu.isEmpty());
    QVERIFY(addTextLayer(djvu,
        { wordsOf(1, firstPage.size, QStringLiteral("alpha"), QStringLiteral("omega")),
            wordsOf(2, { 1000, 1400 }, QStringLiteral("next"), {}) }));
    QVERIFY(describeDjVu(djvu, QStringLiteral("(bookmarks (\"First\" \"#1\") (\"Second\" \"#2\"))"), metadata));
    const int bookPages = int(pageWords.size());
    options << QStringLiteral("/split");

    // The EPUB: the pages in order, each half with the words printed on it.
    const QString epub = dir.path() + QStringLiteral("/book.epub");
    const Run book
        = runConvert(QStringList { djvu, QStringLiteral("/silent"), QStringLiteral("/epub=") + epub } + options);
    QVERIFY2(book.exitCode == 0, book.errors.constData());
    const BookContents contents = readBook(epub, BookFormat::Epub);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(contents.pages.size(), bookPages);
    QList<QStringList> words;
    for (const QList<BookWord> &page : contents.pageText) {
        QStringList texts;
        for (const BookWord &word : page)
            texts << word.text;
        words << texts;
    }
    QCOMPARE(words, pageWords);
    // A half of a two-page scan is a page standing upright; a page left
    // whole stays landscape.
    const bool split = bookPages == 3;
    for (int page = 0; page < bookPages; ++page) {
        const QSize size = contents.pages[page].size;
        QVERIFY2((size.width() > size.height()) == (page == 0 && !split), qPrintable(contents.pages[page].source));
    }
    QCOMPARE(contents.toc.size(), 2);
    QCOMPARE(contents.toc[0].pageIndex, 0);
    QCOMPARE(contents.toc[1].pageIndex, secondAt - 1);

    // The TIFF chain: as many pages in the TIFF and in the picture folder,
    // progress by the document's pages, then the book's page count, and the
    // outline leading to the same page.
    const QString tiff = dir.path() + QStringLiteral("/book.tif");
    const QString info = dir.path() + QStringLiteral("/book.info");
    const QString pictures = dir.path() + QStringLiteral("/pages");
    const Run chain = runConvert(QStringList { djvu, QStringLiteral("/silent"), QStringLiteral("/convert=") + tiff,
                                     QStringLiteral("/info=") + info, QStringLiteral("/pictures=") + pictures }
        + options);
    QVERIFY2(chain.exitCode == 0, chain.errors.constData());
    QCOMPARE(chain.output, "page 1 of 2\npage 2 of 2\npages written: " + QByteArray::number(bookPages) + '\n');
    QCOMPARE(readTiffPages(tiff).size(), bookPages);
    QCOMPARE(QDir(pictures).entryList(QDir::Files).size(), bookPages);
    QFile infoFile(info);
    QVERIFY(infoFile.open(QIODevice::ReadOnly));
    QVERIFY2(infoFile.readAll().contains("entry\t1\t" + QByteArray::number(secondAt) + "\tSecond\n"), qPrintable(info));
}

// A page that cannot be decoded cannot be looked at for a gutter either: it
// stands in the book as one placeholder page, and the count says so.
void TestSpreadSplit::unreadablePageStaysOnePlaceholder()
{
    QTemporaryDir dir;
    const QString djvu = makeDjVuWithBrokenPages(dir.path(), 3, { 2 });
    QVERIFY(!djvu.isEmpty());
    const QString tiff = dir.path() + QStringLiteral("/book.tif");

    const Run run = runConvert({ djvu, QStringLiteral("/silent"), QStringLiteral("/convert=") + tiff,
        QStringLiteral("/split"), QStringLiteral("/trim") });

    QCOMPARE(run.exitCode, 3);
    const QList<QByteArray> lines = run.output.split('\n');
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines[1].startsWith("damaged page 2: "), lines[1].constData());
    QCOMPARE(lines[4], QByteArray("pages written: 3"));
    QCOMPARE(readTiffPages(tiff).size(), 3);
}

QTEST_GUILESS_MAIN(TestSpreadSplit)
#include "test_spreadsplit.moc"

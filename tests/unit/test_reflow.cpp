// Reflowing (DjVuConvert's /reflow=): pages of print taken apart and their
// words laid out again on pages of the screen. The words a page is read
// into are checked against the boxes they were drawn in; the books DjVuConvert
// writes are read back for the order of their words and what their pictures
// show, and its report for the source pages each book page holds.

#include "book/readbook.h"
#include "reflow/inkpieces.h"
#include "reflow/pagereading.h"

#include "protocol/djvuconvertoutput.h"
#include "support/djvufixtures.h"
#include "support/printpages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>

using namespace DjVuFixtures;
using namespace PrintPages;

namespace {

const QString kProgram = QStringLiteral(QUARVEL_TOOLSET_DIR "/DjVuConvert.exe");
const QStringList kReflow { QStringLiteral("/fit=1072x1448"), QStringLiteral("/reflow=1.6") };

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

// The pages bundled into a document; with their text layer unless told not.
QString makeDocument(const QString &dir, const QList<PrintPage> &pages, bool textLayer = true)
{
    QList<ScanPages::ScanPage> scans;
    QList<FixtureText> texts;
    for (const PrintPage &page : pages) {
        scans << page.page();
        if (!page.text().lines.isEmpty())
            texts << page.text();
    }
    const QString djvu = ScanPages::makeScanDjVu(dir, scans, QStringLiteral("print"));
    if (djvu.isEmpty() || (textLayer && !texts.isEmpty() && !addTextLayer(djvu, texts)))
        return {};
    return djvu;
}

// The words of the reflowed EPUB, page by page.
QList<QList<BookWord>> reflowedWords(const QString &djvu, const QString &dir)
{
    const QString epub = dir + QStringLiteral("/book.epub");
    const Run run
        = runConvert(QStringList { djvu, QStringLiteral("/silent"), QStringLiteral("/epub=") + epub } + kReflow);
    if (run.exitCode != 0) {
        qWarning() << run.errors;
        return {};
    }
    return readBook(epub, BookFormat::Epub).pageText;
}

QStringList textsOf(const QList<QList<BookWord>> &pages)
{
    QStringList texts;
    for (const QList<BookWord> &page : pages) {
        for (const BookWord &word : page)
            texts << word.text;
    }
    return texts;
}

// The document reflowed into a TIFF, each book page's picture also in the
// folder pictures.
Run reflowedPictures(const QString &djvu, const QString &dir, const QString &pictures)
{
    return runConvert(
        QStringList { djvu, QStringLiteral("/silent"), QStringLiteral("/convert=") + dir + QStringLiteral("/book.tif"),
            QStringLiteral("/pictures=") + pictures }
        + kReflow);
}

// The book pages the converter said each source page is on.
QMap<int, QPair<int, int>> bookPagesOf(const QByteArray &output)
{
    QMap<int, QPair<int, int>> pages;
    for (const QByteArray &text : output.split('\n')) {
        const std::optional<DjVuConvertLine> line = parseDjVuConvertLine(text.toStdString());
        if (line && line->kind == DjVuConvertLine::Kind::BookPage)
            pages.insert(line->number, { line->firstSource, line->lastSource });
    }
    return pages;
}

// The widest and tallest solid black rectangle's sides, roughly: the
// longest run of black in a row, and how many rows have a run that long.
QSize blackBlock(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    int widest = 0;
    for (int y = 0; y < grey.height(); ++y) {
        int run = 0;
        for (int x = 0; x < grey.width(); ++x) {
            run = grey.constScanLine(y)[x] < 64 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    int rows = 0;
    for (int y = 0; y < grey.height(); ++y) {
        int run = 0;
        bool wide = false;
        for (int x = 0; x < grey.width() && !wide; ++x) {
            run = grey.constScanLine(y)[x] < 64 ? run + 1 : 0;
            wide = run >= widest - 4;
        }
        rows += wide ? 1 : 0;
    }
    return { widest, rows };
}

std::shared_ptr<const RenderedPage> pictureOf(const PrintPage &print)
{
    auto picture = std::make_shared<RenderedPage>();
    const ScanPages::ScanPage &page = print.page();
    picture->width = page.size.width();
    picture->height = page.size.height();
    picture->dpi = 300;
    picture->data = std::make_unique<unsigned char[]>(picture->byteCount());
    std::memcpy(picture->data.get(), page.grey.constData(), picture->byteCount());
    return picture;
}

QList<QRect> wordsRead(const SourcePage &page)
{
    QList<QRect> boxes;
    for (const SourceBlock &block : page.blocks) {
        for (const SourceLine &line : block.lines) {
            for (const SourceWord &word : line.words)
                boxes << QRect(QPoint(word.box.left, word.box.top), QPoint(word.box.right - 1, word.box.bottom - 1));
        }
    }
    return boxes;
}

} // namespace

class TestReflow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pixelsAloneGiveTheWordsInReadingOrder();
    void brightColourIsInkYellowedPaperIsNot();
    void columnsAroundAFigureReadInOrder();
    void hyphenAtALineEndJoinsTheHalves();
    void paragraphGoesOnAcrossPages();
    void headingStandsOnALineOfItsOwn();
    void hebrewLinesRunFromTheRight();
    void pictureOnlyPageStaysAPage();
    void pageOfOnlyItsNumberStaysAPage();
    void damagedPageKeepsItsPlaceholder();
};

void TestReflow::initTestCase()
{
    if (!djvuToolsAvailable())
        QSKIP("DjVuLibre's tools are not installed");
    QVERIFY(QFile::exists(kProgram));
}

// A page without a text layer is read from its pixels: every word drawn,
// in reading order (left column, then right), dust in the margins in none,
// two paragraphs found by their indent.
void TestReflow::pixelsAloneGiveTheWordsInReadingOrder()
{
    PrintPage print(1);
    int baseline = print.paragraph(150, 650, 300, numbered(QStringLiteral("left"), 40));
    print.paragraph(150, 650, baseline, numbered(QStringLiteral("more"), 30));
    print.paragraph(900, 650, 300, numbered(QStringLiteral("right"), 50), false);
    print.specks();
    const SourcePage page = readSourcePage(0, pictureOf(print));
    QCOMPARE(wordsRead(page), print.wordBoxes());
    int starts = 0;
    for (const SourceBlock &block : page.blocks) {
        QCOMPARE(block.kind, SourceBlock::Kind::Text);
        for (const SourceLine &line : block.lines)
            starts += line.paragraphStart ? 1 : 0;
    }
    QCOMPARE(starts, 2);
}

// A yellow square on a colour page is as much a figure as a black one,
// however bright; the yellowed paper around it and a pale tint are not.
void TestReflow::brightColourIsInkYellowedPaperIsNot()
{
    QImage page(120, 80, QImage::Format_RGB888);
    page.fill(QColor(236, 226, 196));
    page.setPixelColor(5, 5, QColor(250, 235, 215));
    for (int y = 20; y < 50; ++y) {
        for (int x = 30; x < 90; ++x)
            page.setPixelColor(x, y, QColor(250, 232, 20));
    }
    const ImageView view { page.constBits(), page.width(), page.height(), 3, size_t(page.bytesPerLine()) };
    const std::vector<InkPiece> pieces = findInkPieces(view);
    QCOMPARE(pieces.size(), size_t(1));
    const PixelBox &box = pieces.front().box;
    QCOMPARE(QRect(box.left, box.top, box.width(), box.height()), QRect(30, 20, 60, 30));
}

// Two columns above a figure and two below it: the words come back column
// by column, the figure between them, whole and as large as it was.
void TestReflow::columnsAroundAFigureReadInOrder()
{
    PrintPage print(1);
    const QStringList topLeft = numbered(QStringLiteral("a"), 45);
    const QStringList topRight = numbered(QStringLiteral("b"), 45);
    const QStringList bottomLeft = numbered(QStringLiteral("c"), 45);
    const QStringList bottomRight = numbered(QStringLiteral("d"), 45);
    print.paragraph(150, 650, 250, topLeft, true, false);
    print.paragraph(900, 650, 250, topRight, false, false);
    print.block(QRect(500, 900, 600, 300));
    print.paragraph(150, 650, 1300, bottomLeft, false, false);
    print.paragraph(900, 650, 1300, bottomRight, false);
    print.specks();
    QTemporaryDir dir;
    const QString djvu = makeDocument(dir.path(), { print });
    QVERIFY(!djvu.isEmpty());
    QCOMPARE(textsOf(reflowedWords(djvu, dir.path())), topLeft + topRight + bottomLeft + bottomRight);

    const QString pictures = dir.path() + QStringLiteral("/pictures");
    const Run run = reflowedPictures(djvu, dir.path(), pictures);
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    // Drawn at 1.6 times the fitted page's size (0.63 of the scan's): the
    // figure keeps about its own size.
    QSize largest;
    for (const QString &name : QDir(pictures).entryList(QDir::Files)) {
        const QSize block = blackBlock(QImage(pictures + u'/' + name));
        if (block.width() > largest.width())
            largest = block;
    }
    QVERIFY2(qAbs(largest.width() - 605) <= 8 && qAbs(largest.height() - 303) <= 8,
        qPrintable(QStringLiteral("%1x%2").arg(largest.width()).arg(largest.height())));
}

// "exam-" ends a line of a narrow column and "ple" starts the next: on the
// wider page both halves meet within a line and become one word again.
void TestReflow::hyphenAtALineEndJoinsTheHalves()
{
    PrintPage print(1);
    print.lines(150, 560, 300,
        { { "one", "two", "three", "four", "five", "exam-" }, { "ple", "six", "seven", "eight", "nine", "ten" },
            { "eleven", "twelve" } });
    QTemporaryDir dir;
    const QString djvu = makeDocument(dir.path(), { print });
    QVERIFY(!djvu.isEmpty());
    QCOMPARE(textsOf(reflowedWords(djvu, dir.path())),
        QStringList({ "one", "two", "three", "four", "five", "example", "six", "seven", "eight", "nine", "ten",
            "eleven", "twelve" }));
}

// A paragraph that runs over the end of a source page goes on in the same
// line of the book, not as a new paragraph.
void TestReflow::paragraphGoesOnAcrossPages()
{
    PrintPage first(1);
    first.paragraph(300, 1100, 1200, numbered(QStringLiteral("p"), 60), true, false);
    PrintPage second(2);
    second.paragraph(300, 1100, 300, numbered(QStringLiteral("q"), 30), false);
    QTemporaryDir dir;
    const QString djvu = makeDocument(dir.path(), { first, second });
    QVERIFY(!djvu.isEmpty());
    const QList<QList<BookWord>> pages = reflowedWords(djvu, dir.path());
    QCOMPARE(textsOf(pages), numbered(QStringLiteral("p"), 60) + numbered(QStringLiteral("q"), 30));
    // The first word of the second page follows the last of the first on
    // its line, or starts a line at the margin, unindented.
    for (const QList<BookWord> &page : pages) {
        for (qsizetype index = 0; index < page.size(); ++index) {
            if (page[index].text != QLatin1String("q1"))
                continue;
            const BookWord &word = page[index];
            const bool sameLine = index > 0 && page[index - 1].box.top() == word.box.top();
            QVERIFY2(sameLine || word.box.left() < 40, qPrintable(QString::number(word.box.left())));
        }
    }
}

// A heading in slightly larger type with a rule under it, at the top of the
// page after a paragraph whose last line looks full, is neither joined to
// that paragraph nor taken with its rule for a figure: its words stand on a
// line of their own, larger spaces between them, and the text goes on under
// it as a new paragraph.
void TestReflow::headingStandsOnALineOfItsOwn()
{
    PrintPage first(1);
    first.paragraph(300, 1100, 1200, numbered(QStringLiteral("p"), 60), true, false);
    PrintPage second(2);
    const QStringList title { QStringLiteral("Part"), QStringLiteral("Two") };
    const int baseline = second.heading(300, 300, title, 1.3, true);
    second.paragraph(300, 1100, baseline, numbered(QStringLiteral("q"), 30));
    QTemporaryDir dir;
    const QString djvu = makeDocument(dir.path(), { first, second });
    QVERIFY(!djvu.isEmpty());
    const QList<QList<BookWord>> pages = reflowedWords(djvu, dir.path());
    QCOMPARE(textsOf(pages), numbered(QStringLiteral("p"), 60) + title + numbered(QStringLiteral("q"), 30));
    QList<BookWord> words;
    for (const QList<BookWord> &page : pages)
        words << page;
    const qsizetype at = numbered(QStringLiteral("p"), 60).size();
    const BookWord &part = words[at];
    const BookWord &two = words[at + 1];
    const BookWord &next = words[at + 2];
    QVERIFY2(words[at - 1].box.bottom() < part.box.top() || words[at - 1].box.top() > part.box.bottom(),
        "the heading goes on the paragraph's line");
    QCOMPARE(two.box.top(), part.box.top());
    QVERIFY2(next.box.top() > two.box.bottom(), "the text goes on the heading's line");
    // Spaced like its source: 14 pixels at 1.3 times, drawn at 0.63 of the
    // scan's size and 1.6 times larger.
    QVERIFY2(two.box.left() - part.box.right() >= 15, qPrintable(QString::number(two.box.left() - part.box.right())));
}

// A text layer in Hebrew, with no metadata to say which way the book reads:
// its lines are laid out from the right margin, the first word of each at
// the right, and read back in order.
void TestReflow::hebrewLinesRunFromTheRight()
{
    QStringList words;
    for (int i = 0; i < 36; ++i)
        words << QString(QChar(0x05D0 + i % 22)) + QChar(0x05D0 + (i * 7) % 22) + QChar(0x05D0 + (i * 5) % 22)
                + QString::number(i);
    // Printed as on the scan: each line's first word at the right.
    QList<QStringList> lines;
    for (qsizetype first = 0; first < words.size(); first += 9) {
        QStringList line = words.mid(first, 9);
        std::reverse(line.begin(), line.end());
        lines << line;
    }
    PrintPage print(1);
    print.lines(300, 1100, 400, lines, false);
    QTemporaryDir dir;
    const QString djvu = makeDocument(dir.path(), { print });
    QVERIFY(!djvu.isEmpty());
    const QList<QList<BookWord>> pages = reflowedWords(djvu, dir.path());
    QCOMPARE(textsOf(pages), words);
    const QList<BookWord> &page = pages.first();
    QVERIFY2(page[0].box.left() > page[1].box.right(), "the first word is not right of the second");
    QVERIFY2(page[0].box.right() > 1072 * 9 / 10, qPrintable(QString::number(page[0].box.right())));
}

// A page that is only a picture stays a page of its own between the text
// pages, which flow around it, and the report names every source page.
void TestReflow::pictureOnlyPageStaysAPage()
{
    PrintPage before(1);
    before.paragraph(300, 1100, 300, numbered(QStringLiteral("x"), 40));
    PrintPage picture(2);
    picture.block(QRect(350, 400, 1000, 1400));
    PrintPage after(3);
    after.paragraph(300, 1100, 300, numbered(QStringLiteral("y"), 40));
    QTemporaryDir dir;
    const QString djvu = makeDocument(dir.path(), { before, picture, after });
    QVERIFY(!djvu.isEmpty());
    const QString pictures = dir.path() + QStringLiteral("/pictures");
    const Run run = reflowedPictures(djvu, dir.path(), pictures);
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const QMap<int, QPair<int, int>> sources = bookPagesOf(run.output);
    QVERIFY(run.output.contains(QByteArray("pages written: ") + QByteArray::number(sources.size()) + '\n'));
    QSet<int> shown;
    int pictureAt = 0;
    for (auto page = sources.begin(); page != sources.end(); ++page) {
        for (int source = page->first; source <= page->second; ++source)
            shown.insert(source);
        if (page->first == 2 && page->second == 2)
            pictureAt = page.key();
    }
    QCOMPARE(shown, QSet<int>({ 1, 2, 3 }));
    QVERIFY(pictureAt > 0);
    // Fitted to the screen as the page would be: 0.63 of the scan's size.
    const QStringList names = QDir(pictures).entryList({ QString::number(pictureAt) + QStringLiteral(".*") });
    QCOMPARE(names.size(), 1);
    const QSize block = blackBlock(QImage(pictures + u'/' + names.first()));
    QVERIFY2(qAbs(block.width() - 630) <= 10 && qAbs(block.height() - 882) <= 12,
        qPrintable(QStringLiteral("%1x%2").arg(block.width()).arg(block.height())));
}

// A nearly blank page, nothing on it but its number at the foot, is no
// text to flow: its number stays out of the text, and the page stays a page
// of its own, as a blank page does, between the pages of text.
void TestReflow::pageOfOnlyItsNumberStaysAPage()
{
    PrintPage before(1);
    before.paragraph(300, 1100, 300, numbered(QStringLiteral("x"), 40));
    PrintPage blank(2);
    blank.lines(820, 100, 2080, { { QStringLiteral("12") } }, false);
    PrintPage after(3);
    after.paragraph(300, 1100, 300, numbered(QStringLiteral("y"), 40));
    QTemporaryDir dir;
    const QString djvu = makeDocument(dir.path(), { before, blank, after });
    QVERIFY(!djvu.isEmpty());
    QCOMPARE(textsOf(reflowedWords(djvu, dir.path())),
        numbered(QStringLiteral("x"), 40) + numbered(QStringLiteral("y"), 40));
    const Run run = reflowedPictures(djvu, dir.path(), dir.path() + QStringLiteral("/pictures"));
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QVERIFY2(bookPagesOf(run.output).values().contains(qMakePair(2, 2)), run.output.constData());
}

// A page that cannot be decoded stands in the reflowed book as its
// placeholder, a book page of its own, and the converter says so.
void TestReflow::damagedPageKeepsItsPlaceholder()
{
    QTemporaryDir dir;
    const QString djvu = makeDjVuWithBrokenPages(dir.path(), 3, { 2 });
    QVERIFY(!djvu.isEmpty());
    const Run run = runConvert(QStringList { djvu, QStringLiteral("/silent"),
                                   QStringLiteral("/epub=") + dir.path() + QStringLiteral("/book.epub") }
        + kReflow);
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.output.contains("damaged page 2: "));
    const QList<QPair<int, int>> sources = bookPagesOf(run.output).values();
    QVERIFY2(sources.contains(qMakePair(2, 2)), run.output.constData());
    QCOMPARE(sources.first().first, 1);
    QCOMPARE(sources.last().second, 3);
}

QTEST_GUILESS_MAIN(TestReflow)
#include "test_reflow.moc"

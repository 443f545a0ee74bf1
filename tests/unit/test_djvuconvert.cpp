// DjVuConvert.exe against DjVuLibre's own rendering, on documents drawn here.

#include "support/djvufixtures.h"
#include "support/requiredtools.h"
#include "support/tiffpages.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace DjVuFixtures;

namespace {

const QString kToolsetDir = QStringLiteral(QUARVEL_TOOLSET_DIR);
const QString kHelpersDir = QStringLiteral(QUARVEL_HELPERS_DIR);

using Metadata = QList<QPair<QString, QString>>;
using PageTitles = QMap<int, QString>;

QByteArray toGrey(const QByteArray &rgb)
{
    QByteArray grey(rgb.size() / 3, '\0');
    for (qsizetype i = 0; i < grey.size(); ++i)
        grey[i] = char((uchar(rgb[i * 3]) + uchar(rgb[i * 3 + 1]) + uchar(rgb[i * 3 + 2])) / 3);
    return grey;
}

double meanAbsoluteDifference(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return 255.0;
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += qAbs(int(uchar(a[i])) - int(uchar(b[i])));
    return sum / double(a.size());
}

// DjVuLibre's rendering of the same page at the same size, in the layout
// the TIFF page has (grey for pages made of greys only).
double differenceFromDdjvu(const QString &djvu, int page, const TiffPage &tiffPage, bool colour)
{
    const QSize size = tiffPage.size;
    if (colour)
        return meanAbsoluteDifference(tiffPage.rgb, renderRgbWithDdjvu(djvu, page, size.width(), size.height()));
    return meanAbsoluteDifference(toGrey(tiffPage.rgb), renderGreyWithDdjvu(djvu, page, size.width(), size.height()));
}

struct Run {
    int exitCode = -1;
    QByteArray errors;
    QByteArray output;
};

Run runConvert(const QString &program, const QString &source, const QString &target, const QStringList &options = {})
{
    QProcess process;
    process.start(
        program, QStringList { source, QStringLiteral("/silent"), QStringLiteral("/convert=") + target } + options);
    process.waitForFinished(120000);
    const bool exited = process.exitStatus() == QProcess::NormalExit;
    return { exited ? process.exitCode() : -1, process.readAllStandardError(), process.readAllStandardOutput() };
}

// How many progress lines the output holds, "page N of M" for N = 1, 2, ...
// in order and nothing else; -1 when it holds anything else.
int progressLines(const QByteArray &output, int pageCount)
{
    QByteArray expected;
    int lines = 0;
    while (expected.size() < output.size())
        expected += "page " + QByteArray::number(++lines) + " of " + QByteArray::number(pageCount) + '\n';
    return expected == output ? lines : -1;
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files);
}

// Helper processes that keep every processor core busy while this lives.
class BusyCores {
public:
    BusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto &process = m_processes.emplace_back(std::make_unique<QProcess>());
            process->start(kHelpersDir + QStringLiteral("/busy_loop"), { QStringLiteral("600") });
        }
    }
    ~BusyCores()
    {
        for (const auto &process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

    bool running() const
    {
        for (const auto &process : m_processes) {
            if (!process->waitForStarted())
                return false;
        }
        return !m_processes.empty();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The component list djvused gives: one line a component, " I " for a
// shared part such as a shape dictionary.
QByteArray componentList(const QString &djvu)
{
    QProcess process;
    process.start(QStringLiteral("djvused"), { djvu, QStringLiteral("-e"), QStringLiteral("ls") });
    process.waitForFinished();
    return process.readAllStandardOutput();
}

double meanLevel(const QByteArray &grey)
{
    double sum = 0;
    for (const char level : grey)
        sum += uchar(level);
    return grey.isEmpty() ? 0 : sum / double(grey.size());
}

// A placeholder: white paper with one dark line of words across the middle,
// between two fifths and a half of the page's height, and nothing else.
bool looksLikePlaceholder(const TiffPage &page)
{
    const QByteArray grey = toGrey(page.rgb);
    const int width = page.size.width();
    const int height = page.size.height();
    int darkInBand = 0;
    int darkElsewhere = 0;
    for (int y = 0; y < height; ++y) {
        const bool band = y >= height * 3 / 10 && y < height / 2;
        for (int x = 0; x < width; ++x) {
            if (uchar(grey[qsizetype(y) * width + x]) < 128)
                ++(band ? darkInBand : darkElsewhere);
        }
    }
    return darkInBand > width / 4 && darkElsewhere == 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Where the n-th (from 1) page's picture chunk starts in a bundled document
// of one-chunk bitonal pages.
qsizetype pictureChunkOf(const QByteArray &data, int page)
{
    qsizetype at = -1;
    for (int i = 0; i < page; ++i)
        at = data.indexOf("Sjbz", at + 1);
    return at;
}

} // namespace

class TestDjVuConvert : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesEveryPageInOrder_data();
    void writesEveryPageInOrder();
    void pagesReachThePdfWhole();
    void convertsSharedDictionaryBooksUnderLoad_data();
    void convertsSharedDictionaryBooksUnderLoad();
    void writesTheBookInfo_data();
    void writesTheBookInfo();
    void settlesTheTitle_data();
    void settlesTheTitle();
    void rejectsBadCommandLines_data();
    void rejectsBadCommandLines();
    void blankPagesAreWhitePaper();
    void unreadablePagesBecomePlaceholders_data();
    void unreadablePagesBecomePlaceholders();
    void craftedPageFileNamesAreNotFollowed_data();
    void craftedPageFileNamesAreNotFollowed();
    void pageFilesThatAreNotRegularFilesAreNotOpened_data();
    void pageFilesThatAreNotRegularFilesAreNotOpened();
    void decoderWordsOnlyWhenAskedFor_data();
    void decoderWordsOnlyWhenAskedFor();
    void failsWithoutLeavingTiff_data();
    void failsWithoutLeavingTiff();
    void failsWithoutItsPlugin();
    void findsItsPluginBesideItself();

private:
    QString m_program;
};

void TestDjVuConvert::initTestCase()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    m_program = kToolsetDir + QStringLiteral("/DjVuConvert.exe");
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
    QVERIFY(QFile::exists(kToolsetDir + QStringLiteral("/Plugins/DjVu.dll")));
}

// Pages within calibre's 1650x2200 picture box keep their size; larger ones
// are fitted into it (a US letter scan at 300 dpi gives 1650x2135, which is
// what calibre makes of the full-size page in the stock chain).
void TestDjVuConvert::writesEveryPageInOrder_data()
{
    QTest::addColumn<QList<FixturePage>>("pages");
    QTest::addColumn<QList<QSize>>("expectedSizes");
    QTest::addColumn<QList<bool>>("colour");

    const FixturePage text { PageKind::Bitonal, 600, 800, 300 };
    const FixturePage plate { PageKind::Colour, 400, 300, 150 };
    QTest::newRow("bitonal pages") << QList<FixturePage> { text, text, text }
                                   << QList<QSize> { { 600, 800 }, { 600, 800 }, { 600, 800 } }
                                   << QList<bool> { false, false, false };
    QTest::newRow("colour pages") << QList<FixturePage> { plate, FixturePage { PageKind::Colour, 500, 700, 150 } }
                                  << QList<QSize> { { 400, 300 }, { 500, 700 } } << QList<bool> { true, true };
    QTest::newRow("mixed, in order") << QList<FixturePage> { text, plate,
        FixturePage { PageKind::Bitonal, 900, 500, 300 }, plate,
        text } << QList<QSize> { { 600, 800 }, { 400, 300 }, { 900, 500 }, { 400, 300 }, { 600, 800 } }
                                     << QList<bool> { false, true, false, true, false };
    QTest::newRow("letter scan fitted") << QList<FixturePage> { FixturePage { PageKind::Bitonal, 2550, 3300, 300 } }
                                        << QList<QSize> { { 1650, 2135 } } << QList<bool> { false };
    QTest::newRow("tall page fitted") << QList<FixturePage> { FixturePage { PageKind::Colour, 500, 2500, 150 } }
                                      << QList<QSize> { { 440, 2200 } } << QList<bool> { true };
}

// The bound: pages are stored as JPEG (quality 85). Measured against
// DjVuLibre's rendering at the same size, text pages differ by about 0.3 grey
// levels on average and colour plates by 1 to 2, all of it along edges; the
// neighbouring page of a book, by contrast, differs by about 25. A bound of 6
// leaves room for another JPEG library and still fails any misplaced,
// stretched or garbled page.
void TestDjVuConvert::writesEveryPageInOrder()
{
    QFETCH(QList<FixturePage>, pages);
    QFETCH(QList<QSize>, expectedSizes);
    QFETCH(QList<bool>, colour);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/djvuconvert test-XXXXXX"));
    const QString djvu = makeMultiPageDjVu(dir.path(), pages, QStringLiteral("book 'one'"));
    QVERIFY(!djvu.isEmpty());
    const QString tiff = dir.path() + QStringLiteral("/book 'one'.tif");

    const Run run = runConvert(m_program, djvu, tiff);
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QVERIFY(run.errors.isEmpty());
    QCOMPARE(progressLines(run.output, pages.size()), pages.size());

    const QList<TiffPage> tiffPages = readTiffPages(tiff);
    QCOMPARE(tiffPages.size(), pages.size());
    for (int i = 0; i < tiffPages.size(); ++i) {
        QCOMPARE(tiffPages[i].size, expectedSizes[i]);
        const double difference = differenceFromDdjvu(djvu, i + 1, tiffPages[i], colour[i]);
        QVERIFY2(difference < 6.0, qPrintable(QStringLiteral("page %1 differs by %2").arg(i + 1).arg(difference)));
        if (i > 0 && tiffPages[i].size == tiffPages[i - 1].size) {
            const double fromNeighbour = differenceFromDdjvu(djvu, i, tiffPages[i], colour[i]);
            QVERIFY2(fromNeighbour > 6.0, qPrintable(QStringLiteral("page %1 looks like page %2").arg(i + 1).arg(i)));
        }
    }
    QCOMPARE(filesIn(dir.path()), QStringList({ "book 'one'.djvu", "book 'one'.tif" }));
}

// tiff2pdf copies JPEG strips into the PDF as they are, but turns strips
// that share a JPEGTables tag into streams with two start-of-image markers,
// which calibre cannot read (it then writes a book without those pages and
// still succeeds). Every page, grey or colour, must reach the PDF as one
// well-formed JPEG stream, which calibre's PDF input copies out as it is.
void TestDjVuConvert::pagesReachThePdfWhole()
{
    const QString tiff2pdf = QStandardPaths::findExecutable(QStringLiteral("tiff2pdf"));
    QUARVEL_SKIP_WITHOUT_TOOL(!tiff2pdf.isEmpty(), "tiff2pdf is not installed");
    QTemporaryDir dir;
    const QList<FixturePage> pages { FixturePage {}, FixturePage { PageKind::Colour, 400, 300, 150 }, FixturePage {} };
    const QString djvu = makeMultiPageDjVu(dir.path(), pages);
    const QString tiff = dir.path() + QStringLiteral("/book.tif");
    const QString pdf = dir.path() + QStringLiteral("/book.pdf");
    QCOMPARE(runConvert(m_program, djvu, tiff).exitCode, 0);
    QCOMPARE(QProcess::execute(tiff2pdf, { QStringLiteral("-z"), tiff, QStringLiteral("-o"), pdf }), 0);

    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    int streams = 0;
    for (qsizetype at = data.indexOf("/DCTDecode"); at >= 0; at = data.indexOf("/DCTDecode", at + 1)) {
        const qsizetype start = data.indexOf("stream", at) + 6;
        const qsizetype begin = data.indexOf("\xFF\xD8", start);
        const qsizetype end = data.indexOf("endstream", start);
        QVERIFY(start > 6 && begin >= 0 && end > begin);
        QVERIFY2(begin - start <= 2, "the stream does not start with a JPEG start-of-image marker");
        // 0xFF is always followed by 0x00 inside coded data, so a second
        // FF D8 can only be a second start-of-image marker.
        const QByteArray stream = data.mid(begin, end - begin);
        QCOMPARE(stream.count("\xFF\xD8"), 1);
        QVERIFY(stream.contains("\xFF\xD9"));
        ++streams;
    }
    QCOMPARE(streams, pages.size());
    QCOMPARE(data.count("/ColorSpace /DeviceGray"), 2);
}

void TestDjVuConvert::convertsSharedDictionaryBooksUnderLoad_data()
{
    QTest::addColumn<Bundling>("bundling");

    QTest::newRow("bundled") << Bundling::Bundled;
    QTest::newRow("indirect") << Bundling::Indirect;
}

// Scanned books often share shape dictionaries among their pages, and each
// page looks its dictionary up when it is opened. DjVuLibre refuses two such
// look-ups at once ("recursive opening of the same file"), which parallel
// decoding hit now and then. With two pages a dictionary the decoding
// threads, working on neighbouring pages, reach each dictionary at about the
// same time; the earlier converter failed about one run in four on this book.
void TestDjVuConvert::convertsSharedDictionaryBooksUnderLoad()
{
    QFETCH(Bundling, bundling);
    QUARVEL_SKIP_WITHOUT_TOOL(minidjvuAvailable(), "minidjvu is not installed");
    constexpr int kPages = 60;
    constexpr int kRuns = 30;
    QTemporaryDir dir;
    const QString djvu = makeSharedDictionaryDjVu(dir.path(), kPages, 2, bundling, QStringLiteral("book"), 200, 250);
    QVERIFY(!djvu.isEmpty());
    QVERIFY2(componentList(djvu).contains(" I "), "the document has no shared dictionary");
    const QString tiff = dir.path() + QStringLiteral("/book.tif");

    {
        const BusyCores busy;
        QVERIFY(busy.running());
        for (int run = 1; run <= kRuns; ++run) {
            QFile::remove(tiff);
            const Run result = runConvert(m_program, djvu, tiff);
            QVERIFY2(result.exitCode == 0, qPrintable(QStringLiteral("run %1: %2").arg(run).arg(result.errors)));
            QCOMPARE(readTiffPages(tiff).size(), kPages);
        }
    }

    // The pages of the last run are the document's, each in its place.
    const QList<TiffPage> pages = readTiffPages(tiff);
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(pages[i].size, QSize(200, 250));
        const double difference = differenceFromDdjvu(djvu, i + 1, pages[i], false);
        QVERIFY2(difference < 6.0, qPrintable(QStringLiteral("page %1 differs by %2").arg(i + 1).arg(difference)));
    }
}

void TestDjVuConvert::writesTheBookInfo_data()
{
    QTest::addColumn<QString>("outline");
    QTest::addColumn<Metadata>("metadata");
    QTest::addColumn<PageTitles>("pageTitles");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nested outline in Cyrillic and CJK")
        << QStringLiteral("(bookmarks (\"Часть первая\" \"#1\" (\"Глава 1\" \"#2\" (\"第一节\" \"#3\"))"
                          " (\"Глава 2\" \"#4\")) (\"附录\" \"#4\"))")
        << Metadata {} << PageTitles {}
        << QStringLiteral("language\tund\nentry\t1\t1\tЧасть первая\nentry\t2\t2\tГлава 1\nentry\t3\t3\t第一节\n"
                          "entry\t2\t4\tГлава 2\nentry\t1\t4\t附录\n");
    QTest::newRow("page ids and page titles as targets")
        << QStringLiteral("(bookmarks (\"By id\" \"#page0003.djvu\") (\"By title\" \"#Preface\")"
                          " (\"By number\" \"#4\"))")
        << Metadata {} << PageTitles { { 2, QStringLiteral("Preface") } }
        << QStringLiteral("language\tund\nentry\t1\t3\tBy id\nentry\t1\t2\tBy title\nentry\t1\t4\tBy number\n");
    // A heading without a page of its own leads where its first child leads
    // and keeps its children; without a child it is left out.
    QTest::newRow("entries leading nowhere lead to their first child's page")
        << QStringLiteral("(bookmarks (\"Start\" \"#1\") (\"Lost\" \"#page0099.djvu\" (\"Kept child\" \"#2\""
                          " (\"Grandchild\" \"#3\"))) (\"Past the end\" \"#9\") (\"Web\" \"http://example.org/\")"
                          " (\"No target\" \"\" (\"Lost too\" \"#0\" (\"Deep\" \"#2\"))) (\"End\" \"#4\"))")
        << Metadata {} << PageTitles {}
        << QStringLiteral("language\tund\nentry\t1\t1\tStart\nentry\t1\t2\tLost\nentry\t2\t2\tKept child\n"
                          "entry\t3\t3\tGrandchild\nentry\t1\t2\tNo target\nentry\t2\t2\tLost too\n"
                          "entry\t3\t2\tDeep\nentry\t1\t4\tEnd\n");
    QTest::newRow("a heading without a page keeps its place in the contents")
        << QStringLiteral("(bookmarks (\"Appendices\" \"\" (\"Appendix 1: IW44 coding\" \"\" (\"Wavelets\" \"#3\"))"
                          " (\"Appendix 2\" \"#4\")))")
        << Metadata {} << PageTitles {}
        << QStringLiteral("language\tund\nentry\t1\t3\tAppendices\nentry\t2\t3\tAppendix 1: IW44 coding\n"
                          "entry\t3\t3\tWavelets\nentry\t2\t4\tAppendix 2\n");
    // Control characters, U+FFFE, U+FFFF and encoded surrogates are left
    // out; an outline title left with nothing names its page.
    QTest::newRow("characters XML cannot carry left out")
        << QStringLiteral("(bookmarks (\"\\001Intro\\037\" \"#1\") (\"\\001\\002\" \"#2\")"
                          " (\"A\\357\\277\\276B\\357\\277\\277C\\355\\240\\200D\" \"#3\")"
                          " (\"\\302\\240\\013\" \"#4\"))")
        << Metadata { { "title", QStringLiteral("\x01\x02") },
               { "author",
                   QStringLiteral("Mel\x7fvil\x1b"
                                  "le") } }
        << PageTitles {}
        << QStringLiteral("author\tMel\x7fville\nlanguage\tund\nentry\t1\t1\tIntro\nentry\t1\t2\tPage 2\n"
                          "entry\t1\t3\tABCD\nentry\t1\t4\tPage 4\n");
    QTest::newRow("tabs and line breaks become spaces, empty titles dropped")
        << QStringLiteral("(bookmarks (\"A\\tB\\nC\\r\" \"#1\") (\"\" \"#2\" (\"Under an empty one\" \"#3\"))"
                          " (\"  \" \"#4\"))")
        << Metadata {} << PageTitles {}
        << QStringLiteral("language\tund\nentry\t1\t1\tA B C \nentry\t1\t3\tUnder an empty one\n");
    QTest::newRow("title, author and year")
        << QString() << Metadata { { "title", "Война и мир" }, { "author", "Лев Толстой" }, { "year", "1869" } }
        << PageTitles {} << QStringLiteral("title\tВойна и мир\nauthor\tЛев Толстой\nlanguage\tund\ndate\t1869\n");
    QTest::newRow("keys in capitals and mixed case")
        << QString() << Metadata { { "TITLE", "Moby Dick" }, { "Author", "Herman Melville" } } << PageTitles {}
        << QStringLiteral("title\tMoby Dick\nauthor\tHerman Melville\nlanguage\tund\n");
    QTest::newRow("metadata and outline")
        << QStringLiteral("(bookmarks (\"前言\" \"#1\"))") << Metadata { { "author", "A\tB" } } << PageTitles {}
        << QStringLiteral("author\tA B\nlanguage\tund\nentry\t1\t1\t前言\n");
    QTest::newRow("language named in the metadata")
        << QString() << Metadata { { "language", "Russian" } } << PageTitles {} << QStringLiteral("language\tru\n");
    QTest::newRow("neither outline nor metadata")
        << QString() << Metadata {} << PageTitles {} << QStringLiteral("language\tund\n");
}

// /info=PATH: the document's title, author, language and outline for the
// book's table of contents, in the file format that infofile.h describes.
void TestDjVuConvert::writesTheBookInfo()
{
    QFETCH(QString, outline);
    QFETCH(Metadata, metadata);
    QFETCH(PageTitles, pageTitles);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString djvu = makeBitonalDjVu(dir.path(), 4, QStringLiteral("book"));
    QVERIFY(!djvu.isEmpty());
    if (!outline.isEmpty() || !metadata.isEmpty() || !pageTitles.isEmpty())
        QVERIFY(describeDjVu(djvu, outline, metadata, pageTitles));
    const QString tiff = dir.path() + QStringLiteral("/book.tif");
    const QString info = dir.path() + QStringLiteral("/book info.txt");

    const Run run = runConvert(m_program, djvu, tiff, { QStringLiteral("/info=") + info });

    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QCOMPARE(progressLines(run.output, 4), 4);
    QCOMPARE(readTiffPages(tiff).size(), 4);
    QFile file(info);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);
    QCOMPARE(filesIn(dir.path()), QStringList({ "book info.txt", "book.djvu", "book.tif" }));
}

void TestDjVuConvert::settlesTheTitle_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("documentTitle");
    QTest::addColumn<QString>("titleOption");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the document's own") << "book"
                                        << "Moby Dick"
                                        << "Given"
                                        << "Moby Dick";
    QTest::newRow("the option's when the document's shows nothing") << "book" << QStringLiteral("\x01\x02") << "Given"
                                                                    << "Given";
    QTest::newRow("the file name's when the option shows nothing")
        << "book" << QString() << QStringLiteral("\uFFFE\x01\uFFFF") << "book";
    QTest::newRow("a printable form as the program gives it")
        << QStringLiteral("\x01") << QString() << QStringLiteral("'\\x01'") << QStringLiteral("'\\x01'");
    QTest::newRow("Untitled when nothing shows")
        << QStringLiteral("\x01\x1f") << QString() << QStringLiteral("\x02") << "Untitled";
}

// /title= with /info=: the info file names the book's title as the EPUB
// would settle it, cleaned of what XML cannot carry.
void TestDjVuConvert::settlesTheTitle()
{
    QFETCH(QString, fileName);
    QFETCH(QString, documentTitle);
    QFETCH(QString, titleOption);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString djvu = makeBitonalDjVu(dir.path(), 1, fileName);
    QVERIFY(!djvu.isEmpty());
    if (!documentTitle.isEmpty())
        QVERIFY(describeDjVu(djvu, QString(), { { "title", documentTitle } }));
    const QString info = dir.path() + QStringLiteral("/info.txt");

    const Run run = runConvert(m_program, djvu, dir.path() + QStringLiteral("/book.tif"),
        { QStringLiteral("/info=") + info, QStringLiteral("/title=") + titleOption });

    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QFile file(info);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readLine()), QStringLiteral("title\t") + expected + u'\n');
}

void TestDjVuConvert::rejectsBadCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing") << QStringList {};
    QTest::newRow("source only") << QStringList { "SOURCE" };
    QTest::newRow("no target") << QStringList { "SOURCE", "/silent" };
    QTest::newRow("empty target") << QStringList { "SOURCE", "/convert=" };
    QTest::newRow("empty info path") << QStringList { "SOURCE", "/convert=TARGET", "/info=" };
    QTest::newRow("unknown option") << QStringList { "SOURCE", "/convert=TARGET", "/outline=INFO" };
    QTest::newRow("empty book") << QStringList { "SOURCE", "/epub=" };
    QTest::newRow("TIFF and book") << QStringList { "SOURCE", "/convert=TARGET", "/epub=TARGET.epub" };
    QTest::newRow("empty picture folder") << QStringList { "SOURCE", "/convert=TARGET", "/pictures=" };
    QTest::newRow("pictures without the TIFF") << QStringList { "SOURCE", "/epub=TARGET.epub", "/pictures=INFO" };
    QTest::newRow("GIF without pictures") << QStringList { "SOURCE", "/convert=TARGET", "/gif" };
}

// Exit code 2 with the usage line, and nothing written.
void TestDjVuConvert::rejectsBadCommandLines()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString source = makeBitonalDjVu(dir.path(), 1, QStringLiteral("source"));
    for (QString &argument : arguments) {
        argument.replace(QLatin1String("SOURCE"), source);
        argument.replace(QLatin1String("TARGET"), dir.path() + QStringLiteral("/out.tif"));
        argument.replace(QLatin1String("INFO"), dir.path() + QStringLiteral("/info.txt"));
    }
    QProcess process;
    process.start(m_program, arguments);
    QVERIFY(process.waitForFinished());

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(errors.startsWith("usage: DjVuConvert.exe SOURCE") && errors.count('\n') == 1, errors.constData());
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("source.djvu") });
}

// A page that holds nothing but its size is white paper of that size, as
// ddjvu shows it, and costs the document nothing.
void TestDjVuConvert::blankPagesAreWhitePaper()
{
    QTemporaryDir dir;
    const QList<FixturePage> pages { FixturePage {}, FixturePage { PageKind::Blank, 500, 700, 300 },
        FixturePage { PageKind::Colour, 400, 300, 150 }, FixturePage { PageKind::Blank, 600, 800, 300 } };
    const QString djvu = makeMultiPageDjVu(dir.path(), pages, QStringLiteral("book"));
    QVERIFY(!djvu.isEmpty());
    const QString tiff = dir.path() + QStringLiteral("/book.tif");

    for (const QStringList &options : { QStringList {}, QStringList { QStringLiteral("/trim") } }) {
        QFile::remove(tiff);
        const Run run = runConvert(m_program, djvu, tiff, options);
        QVERIFY2(run.exitCode == 0, run.errors.constData());
        QCOMPARE(progressLines(run.output, 4), 4);
        const QList<TiffPage> written = readTiffPages(tiff);
        QCOMPARE(written.size(), 4);
        QCOMPARE(written[1].size, QSize(500, 700));
        QCOMPARE(written[3].size, QSize(600, 800));
        for (const int blank : { 1, 3 })
            QCOMPARE(meanLevel(toGrey(written[blank].rgb)), 255.0);
        QVERIFY(differenceFromDdjvu(djvu, 3, written[2], true) < 6.0);
    }
}

void TestDjVuConvert::unreadablePagesBecomePlaceholders_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QList<int>>("unreadable");

    QTest::newRow("two pages' pictures overwritten") << "pictures 2 4" << 5 << QList<int> { 2, 4 };
    QTest::newRow("the first page's picture overwritten") << "pictures 1" << 3 << QList<int> { 1 };
    QTest::newRow("a chunk's length mangled") << "length 3" << 4 << QList<int> { 3 };
    QTest::newRow("download cut short in page 4") << "cut 4" << 5 << QList<int> { 4, 5 };
    QTest::newRow("indirect: a page's file missing") << "missing 2" << 4 << QList<int> { 2 };
    QTest::newRow("indirect: a page's file cut short") << "cutfile 3" << 4 << QList<int> { 3 };
}

// The book keeps every page in its place: a page that cannot be decoded is
// a placeholder of its neighbour's size, told of on standard output with a
// reason in plain words just before its progress line, and the exit code
// says the book is whole but damaged.
void TestDjVuConvert::unreadablePagesBecomePlaceholders()
{
    QFETCH(QString, damage);
    QFETCH(int, pageCount);
    QFETCH(QList<int>, unreadable);
    QTemporaryDir dir;
    const QStringList how = damage.split(u' ');
    QString djvu;
    QStringList reasons;
    if (how[0] == QLatin1String("pictures")) {
        djvu = makeDjVuWithBrokenPages(dir.path(), pageCount, unreadable, QStringLiteral("book"));
        for (const int page : unreadable)
            reasons << QStringLiteral("page %1 is damaged").arg(page);
    } else if (how[0] == QLatin1String("missing") || how[0] == QLatin1String("cutfile")) {
        // An indirect document keeps each page in a file beside its index.
        djvu = makeIndirectDjVu(dir.path(), pageCount, QStringLiteral("book"));
        QVERIFY(!djvu.isEmpty());
        const int page = how[1].toInt();
        const QString name = QStringLiteral("page%1.djvu").arg(page, 4, 10, QLatin1Char('0'));
        const QString pageFile = QFileInfo(djvu).path() + QLatin1Char('/') + name;
        const QString file = QStringLiteral("the file %1 of page %2").arg(name).arg(page);
        if (how[0] == QLatin1String("missing")) {
            QVERIFY(QFile::remove(pageFile));
            reasons << file + QStringLiteral(" is missing");
        } else {
            QByteArray data = readAll(pageFile);
            const qsizetype chunk = pictureChunkOf(data, 1);
            QVERIFY(chunk > 0);
            data.truncate(chunk + 20);
            QVERIFY(writeAll(pageFile, data));
            reasons << file
                    + QStringLiteral(" is cut short after %1 bytes")
                          .arg(QLocale(QLocale::English).toString(data.size()));
        }
    } else {
        djvu = makeBitonalDjVu(dir.path(), pageCount, QStringLiteral("book"));
        QByteArray data = readAll(djvu);
        const qsizetype chunk = pictureChunkOf(data, how[1].toInt());
        QVERIFY(chunk > 0);
        if (how[0] == QLatin1String("length")) {
            data[chunk + 4] = char(0x7f);
            reasons << QStringLiteral("page %1 is damaged from byte %2").arg(how[1]).arg(chunk);
        } else {
            data.truncate(chunk + 20);
            const QString cut = QStringLiteral("the file is cut short after %1 bytes")
                                    .arg(QLocale(QLocale::English).toString(data.size()));
            reasons << cut << cut;
        }
        QVERIFY(writeAll(djvu, data));
    }
    QVERIFY(!djvu.isEmpty());
    const QString tiff = dir.path() + QStringLiteral("/book.tif");
    const QString cover = dir.path() + QStringLiteral("/cover.jpg");

    const Run run = runConvert(m_program, djvu, tiff, { QStringLiteral("/cover=") + cover });

    QVERIFY2(run.exitCode == 3, run.errors.constData());
    QByteArray expectedOutput;
    for (int page = 1; page <= pageCount; ++page) {
        if (const qsizetype damaged = unreadable.indexOf(page); damaged >= 0)
            expectedOutput += QStringLiteral("damaged page %1: %2\n").arg(page).arg(reasons[damaged]).toUtf8();
        expectedOutput += QStringLiteral("page %1 of %2\n").arg(page).arg(pageCount).toUtf8();
    }
    QCOMPARE(run.output, expectedOutput);
    QVERIFY(QFile::exists(cover));
    const QList<TiffPage> written = readTiffPages(tiff);
    QCOMPARE(written.size(), pageCount);
    for (int i = 0; i < pageCount; ++i) {
        QCOMPARE(written[i].size, QSize(600, 800));
        if (unreadable.contains(i + 1)) {
            QVERIFY2(looksLikePlaceholder(written[i]), qPrintable(QStringLiteral("page %1").arg(i + 1)));
        } else {
            const double difference = differenceFromDdjvu(djvu, i + 1, written[i], false);
            QVERIFY2(difference < 6.0, qPrintable(QStringLiteral("page %1 differs by %2").arg(i + 1).arg(difference)));
        }
    }
}

namespace {

// The lines DjVuConvert writes for a document of pageCount pages whose pages
// damaged (from 1) are placeholders, each for its reason.
QByteArray expectedLines(int pageCount, const QMap<int, QString> &damaged)
{
    QByteArray lines;
    for (int page = 1; page <= pageCount; ++page) {
        if (damaged.contains(page))
            lines += QStringLiteral("damaged page %1: %2\n").arg(page).arg(damaged.value(page)).toUtf8();
        lines += QStringLiteral("page %1 of %2\n").arg(page).arg(pageCount).toUtf8();
    }
    return lines;
}

} // namespace

void TestDjVuConvert::craftedPageFileNamesAreNotFollowed_data()
{
    QTest::addColumn<QByteArray>("name"); // page 2's file in the index
    QTest::addColumn<QString>("reason");

    const auto leaves = [](const QString &shown) {
        return QStringLiteral("the page file name %1 leaves the document's folder").arg(shown);
    };
    // DjVuLibre's path cleaning loops for ever on this one.
    QTest::newRow("far above the folder")
        << QByteArray("../../../../../../../etc/passwd") << leaves("../../../../../../../etc/passwd");
    QTest::newRow("one folder up") << QByteArray("../page0002.djvu") << leaves("../page0002.djvu");
    QTest::newRow("into a folder below") << QByteArray("sub/page0002.djvu") << leaves("sub/page0002.djvu");
    QTest::newRow("backslash") << QByteArray("..\\page0002.djvu") << leaves("..\\page0002.djvu");
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << leaves("/etc/passwd");
    QTest::newRow("the parent folder") << QByteArray("..") << leaves("..");
    QTest::newRow("drive or protocol") << QByteArray("file:page0002.djvu") << leaves("file:page0002.djvu");
    QTest::newRow("line break and escape in a climbing name")
        << QByteArray("../\n\x1b[2J../x") << leaves("'../\\n\\x1b[2J../x'");
    QTest::newRow("line break in a plain name")
        << QByteArray("page\n0002.djvu") << "the file 'page\\n0002.djvu' of page 2 is missing";
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray("page\xff.djvu") << "the file 'page\\xff.djvu' of page 2 is missing";
}

// A crafted index must not lead the decoder out of the document's folder,
// nor into an endless loop: such a page is a placeholder with its reason on
// one line, even where a page file waits at the place the name leads to,
// and the book is made.
void TestDjVuConvert::craftedPageFileNamesAreNotFollowed()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString index = makeIndirectDjVu(dir.path(), 3, QStringLiteral("book"));
    QVERIFY(!index.isEmpty());
    const QString folder = QFileInfo(index).path();
    QVERIFY(renameIndirectFiles(index, { "page0001.djvu", name, "page0003.djvu" }));
    // A readable page where a name with a folder part leads, inside the
    // test's folder.
    const QString ledTo = QDir::cleanPath(folder + u'/' + QString::fromUtf8(name));
    const bool folderPart = name.contains('/') || name.contains('\\') || name.contains(':');
    if (folderPart && ledTo.startsWith(dir.path() + u'/') && !QFileInfo::exists(ledTo)) {
        QVERIFY(QDir().mkpath(QFileInfo(ledTo).path()));
        QVERIFY(QFile::copy(folder + QStringLiteral("/page0002.djvu"), ledTo));
    }
    const QString tiff = dir.path() + QStringLiteral("/book.tif");

    const Run run = runConvert(m_program, index, tiff);

    QVERIFY2(run.exitCode == 3, run.errors.constData());
    QCOMPARE(run.output, expectedLines(3, { { 2, reason } }));
    const QList<TiffPage> written = readTiffPages(tiff);
    QCOMPARE(written.size(), 3);
    QVERIFY(looksLikePlaceholder(written[1]));
    QVERIFY(!looksLikePlaceholder(written[0]) && !looksLikePlaceholder(written[2]));
}

void TestDjVuConvert::pageFilesThatAreNotRegularFilesAreNotOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file"); // replaced beside the index
    QTest::addColumn<QList<int>>("damaged");

    QTest::newRow("a folder") << "folder"
                              << "page0002.djvu" << QList<int> { 2 };
    QTest::newRow("a FIFO") << "fifo"
                            << "page0002.djvu" << QList<int> { 2 };
    QTest::newRow("a device") << "device"
                              << "page0002.djvu" << QList<int> { 2 };
    // minidjvu's pages 1 and 2 include the shape dictionary p0001.iff.
    QTest::newRow("a shared dictionary that is a FIFO") << "fifo"
                                                        << "p0001.iff" << QList<int> { 1, 2 };
}

// DjVuLibre opens the page files of an indirect document itself and would
// wait for ever on a FIFO (or read a device without end): such a file is
// never opened, each page that needs it is a placeholder, the book is made.
void TestDjVuConvert::pageFilesThatAreNotRegularFilesAreNotOpened()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QList<int>, damaged);
    QTemporaryDir dir;
    const bool dictionary = file.endsWith(QLatin1String(".iff"));
    if (dictionary)
        QUARVEL_SKIP_WITHOUT_TOOL(minidjvuAvailable(), "minidjvu is not installed");
    const int pageCount = dictionary ? 4 : 3;
    const QString index = dictionary
        ? makeSharedDictionaryDjVu(dir.path(), pageCount, 2, Bundling::Indirect, QStringLiteral("book"))
        : makeIndirectDjVu(dir.path(), pageCount, QStringLiteral("book"));
    QVERIFY(!index.isEmpty());
    const QString path = QFileInfo(index).path() + u'/' + file;
    QVERIFY2(QFile::remove(path), qPrintable(path));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    const QString tiff = dir.path() + QStringLiteral("/book.tif");

    const Run run = runConvert(m_program, index, tiff);

    QVERIFY2(run.exitCode == 3, run.errors.constData());
    QMap<int, QString> reasons;
    for (const int page : damaged)
        reasons.insert(page, QStringLiteral("the file %1 of page %2 is not a regular file").arg(file).arg(page));
    QCOMPARE(run.output, expectedLines(pageCount, reasons));
    const QList<TiffPage> written = readTiffPages(tiff);
    QCOMPARE(written.size(), pageCount);
    for (int page = 1; page <= pageCount; ++page)
        QCOMPARE(looksLikePlaceholder(written[page - 1]), damaged.contains(page));
}

void TestDjVuConvert::decoderWordsOnlyWhenAskedFor_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("plain"); // the reason's line without the decoder's words
    QTest::newRow("no DjVu document") << "document"
                                      << "not a readable DjVu document: the file is damaged from byte 12";
    QTest::newRow("a page that cannot be decoded") << "page"
                                                   << "damaged page 2: page 2 is damaged";
}

// A reason is plain words; what the decoder said (its function names and
// messages) follows in parentheses only with /verbose.
void TestDjVuConvert::decoderWordsOnlyWhenAskedFor()
{
    QFETCH(QString, broken);
    QFETCH(QString, plain);
    QTemporaryDir dir;
    QString source = dir.path() + QStringLiteral("/source.djvu");
    if (broken == QLatin1String("document"))
        QVERIFY(writeAll(source, "AT&TFORM this is no document"));
    else
        source = makeDjVuWithBrokenPages(dir.path(), 3, { 2 }, QStringLiteral("source"));
    QVERIFY(!source.isEmpty());
    const QString tiff = dir.path() + QStringLiteral("/out.tif");

    for (const bool verbose : { false, true }) {
        QFile::remove(tiff);
        const Run run = runConvert(m_program, source, tiff, verbose ? QStringList { "/verbose" } : QStringList {});
        const QByteArray said = broken == QLatin1String("document") ? run.errors : run.output;
        const qsizetype at = said.indexOf(plain.toUtf8());
        QVERIFY2(at >= 0, said.constData());
        const QByteArray after = said.mid(at + plain.size(), said.indexOf('\n', at) - at - plain.size());
        if (verbose)
            QVERIFY2(after.startsWith(" (") && after.endsWith(")") && after.size() > 4, after.constData());
        else
            QCOMPARE(after, QByteArray());
    }
}

void TestDjVuConvert::failsWithoutLeavingTiff_data()
{
    QTest::addColumn<QString>("broken");

    QTest::newRow("missing source") << "missing";
    QTest::newRow("not a DjVu file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("truncated in its directory") << "truncated";
    QTest::newRow("no page decodes") << "brokenpages";
    QTest::newRow("missing target folder") << "notargetfolder";
    QTest::newRow("missing info folder") << "noinfofolder";
}

// A failed conversion must not leave a TIFF (or a part of one) that the next
// step would take for the book, nor an info file: exit code 1, one line on
// standard error, nothing new in the folder.
void TestDjVuConvert::failsWithoutLeavingTiff()
{
    QFETCH(QString, broken);
    QTemporaryDir dir;
    QString source = dir.path() + QStringLiteral("/source.djvu");
    QString target = dir.path() + QStringLiteral("/out.tif");
    QString info = dir.path() + QStringLiteral("/info.txt");
    if (broken == QLatin1String("text") || broken == QLatin1String("empty")) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (broken == QLatin1String("text"))
            file.write("This is a plain text file, not a DjVu document.\n");
    } else if (broken == QLatin1String("truncated")) {
        const QString whole = makeBitonalDjVu(dir.path(), 4, QStringLiteral("whole"));
        QFile file(whole);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QFile cut(source);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(data.left(30));
        cut.close();
        QFile::remove(whole);
    } else if (broken == QLatin1String("brokenpages")) {
        source = makeDjVuWithBrokenPages(dir.path(), 4, { 1, 2, 3, 4 }, QStringLiteral("source"));
        QVERIFY(!source.isEmpty());
    } else if (broken == QLatin1String("noinfofolder")) {
        source = makeBitonalDjVu(dir.path(), 2, QStringLiteral("source"));
        info = dir.path() + QStringLiteral("/no such folder/info.txt");
    } else if (broken == QLatin1String("notargetfolder")) {
        source = makeBitonalDjVu(dir.path(), 2, QStringLiteral("source"));
        target = dir.path() + QStringLiteral("/no such folder/out.tif");
    }
    const QStringList before = filesIn(dir.path());

    const Run run = runConvert(m_program, source, target, { QStringLiteral("/info=") + info });

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.errors.trimmed().isEmpty(), "no reason given");
    QCOMPARE(run.errors.trimmed().count('\n'), 0);
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(info));
    QCOMPARE(filesIn(dir.path()), before);
    // Progress lines only for pages written before the failure, nothing else.
    if (broken == QLatin1String("brokenpages")) {
        QVERIFY2(
            run.errors.startsWith("DjVuConvert: no page could be read: page 1 is damaged"), run.errors.constData());
        return;
    }
    const bool twoPages = broken == QLatin1String("notargetfolder") || broken == QLatin1String("noinfofolder");
    const int lastGoodPage = broken == QLatin1String("noinfofolder") ? 2 : 0;
    const int progress = progressLines(run.output, twoPages ? 2 : 4);
    QVERIFY2(progress >= 0 && progress <= lastGoodPage, run.output.constData());
}

void TestDjVuConvert::failsWithoutItsPlugin()
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/DjVuConvert.exe");
    QVERIFY(QFile::copy(m_program, program));
    const QString source = makeBitonalDjVu(dir.path(), 1, QStringLiteral("source"));
    const QString target = dir.path() + QStringLiteral("/out.tif");

    const Run run = runConvert(program, source, target);

    QCOMPARE_NE(run.exitCode, 0);
    QVERIFY2(run.errors.contains("plug-in"), run.errors.constData());
    QVERIFY(!QFile::exists(target));
}

// A copy of the tool set elsewhere works: the plug-in is looked up beside the
// running executable, not where it was built.
void TestDjVuConvert::findsItsPluginBesideItself()
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/DjVuConvert.exe");
    QVERIFY(QFile::copy(m_program, program));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Plugins")));
    QVERIFY(QFile::copy(
        kToolsetDir + QStringLiteral("/Plugins/DjVu.dll"), dir.path() + QStringLiteral("/Plugins/DjVu.dll")));
    const QString source = makeBitonalDjVu(dir.path(), 2, QStringLiteral("source"));
    const QString target = dir.path() + QStringLiteral("/out.tif");

    const Run run = runConvert(program, source, target);

    QVERIFY2(run.exitCode == 0, run.errors.constData());
    QCOMPARE(readTiffPages(target).size(), 2);
}

QTEST_GUILESS_MAIN(TestDjVuConvert)
#include "test_djvuconvert.moc"

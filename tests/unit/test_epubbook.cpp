// DjVuConvert's own EPUB (/epub=): a fixed-layout book that epubcheck
// accepts without a word, read back page by page and word by word.

#include "book/readbook.h"
#include "book/ziparchive.h"
#include "support/djvufixtures.h"
#include "support/requiredtools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace DjVuFixtures;

namespace {

// Program under test, and epubcheck's jar; initTestCase skips everything when the jar is not at
// this path.
const QString kProgram = QStringLiteral(QUARVEL_TOOLSET_DIR "/DjVuConvert.exe");
const QString kEpubCheck = QStringLiteral("/usr/share/java/epubcheck.jar");

using Metadata = QList<QPair<QString, QString>>;

// Exit code, -1 after an abnormal exit, and standard error of one DjVuConvert run; standard output
// is not kept.
struct Run {
    int exitCode = -1;
    QByteArray errors;
};

// Adds nothing to the arguments: each caller passes the source, /silent and its options itself.
// Waits up to two minutes.
Run runConvert(const QStringList &arguments)
{
    QProcess process;
    process.start(kProgram, arguments);
    process.waitForFinished(120000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError() };
}

// epubcheck's verdict: empty when it found nothing at all to say, otherwise
// its messages.
QString epubCheckProblems(const QString &book)
{
    // epubcheck runs on Java with a five-minute limit; when it does not finish, that counts as a
    // problem instead of an empty verdict.
    QProcess process;
    process.start(QStringLiteral("java"), { QStringLiteral("-jar"), kEpubCheck, book });
    if (!process.waitForFinished(300000))
        return QStringLiteral("epubcheck did not finish");
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // Both conditions are required: exit code 0 alone would let warnings through, so the summary
    // sentence must appear too; otherwise both streams are returned whole for the failure message.
    const bool clean = process.exitCode() == 0 && output.contains(QStringLiteral("No errors or warnings detected"));
    return clean ? QString() : output;
}

// The pictures the same conversion writes beside a TIFF (/pictures=),
// decoded: what DjVuConvert rendered, in the form the EPUB stores it, to
// compare the book's pictures with.
QList<QImage> renderedPages(const QString &djvu, const QStringList &options, const QString &dir)
{
    // Runs the same conversion as the book with the same options, so its pictures match what the
    // EPUB should hold; any exit code but 0 gives an empty list and the size checks fail.
    const QString tiffPath = dir + QStringLiteral("/reference.tif");
    const QString pictures = dir + QStringLiteral("/reference");
    const QStringList arguments { djvu, QStringLiteral("/silent"), QStringLiteral("/convert=") + tiffPath,
        QStringLiteral("/pictures=") + pictures };
    if (runConvert(arguments + options).exitCode != 0)
        return {};
    QList<QImage> pages;
    // Page n's picture is the only file matching "n.*", whatever its extension; the loop stops at
    // the first page with no match or more than one, e.g. after page 3 of a three-page book. The
    // pattern "1.*" does not match "10.png".
    for (int page = 1;; ++page) {
        const QStringList names = QDir(pictures).entryList({ QString::number(page) + QStringLiteral(".*") });
        if (names.size() != 1)
            break;
        pages << QImage(pictures + QLatin1Char('/') + names.first());
    }
    // The TIFF and the folder are both removed, so the final listing in
    // writesAValidFixedLayoutBook still shows only the DjVu and the EPUB.
    QFile::remove(tiffPath);
    QDir(pictures).removeRecursively();
    return pages;
}

// Mean absolute difference per colour channel, from 0 to 255. Images of different sizes, or a null
// first image, give 255 so every threshold check fails. Example: two 2x1 images differing only by
// 6 in one pixel's red give 6 / (3 * 2 * 1) = 1.0, just failing a < 1.0 check.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * left.width() * left.height());
}

// Empty when the book cannot be opened or has no entry of that name; the whole archive is read
// again on each call.
QByteArray readEntry(const QString &book, const QString &name)
{
    QFile file(book);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const ZipArchive archive(file.readAll());
    return archive.contains(name) ? archive.read(name) : QByteArray();
}

// The Unix mode of each entry as the archive's central directory stores
// it, by name.
QMap<QString, int> entryModes(const QString &book)
{
    QFile file(book);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Reads size bytes starting at at as a little-endian number, the byte order ZIP uses for its
    // fields.
    const auto number = [&](qsizetype at, int size) {
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | uchar(bytes[at + i]);
        return value;
    };
    QMap<QString, int> modes;
    // Each central directory record starts with the signature PK\x01\x02; its name length sits at
    // offset 28, its external attributes at 38 and its name at 46. The next search begins past the
    // record's fixed part.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= bytes.size();
         at = bytes.indexOf("PK\x01\x02", at + 46)) {
        const QString name = QString::fromUtf8(bytes.mid(at + 46, number(at + 28, 2)));
        // The upper 16 bits of the external attributes hold the Unix mode; masking with 07777
        // keeps only permission bits. Example: 0x81A40000 >> 16 is 0100644, which masks to 0644.
        modes.insert(name, int(number(at + 38, 4) >> 16) & 07777);
    }
    return modes;
}

// The sample book: a text page in Russian, a landscape colour page with
// Greek and markup characters, a page without text; a nested outline with
// an entry that leads nowhere.
const FixtureText kRussianPage { 1, { 600, 800 },
    { { { QStringLiteral("Глава"), { 60, 100, 120, 40 } }, { QStringLiteral("первая"), { 200, 100, 160, 40 } } },
        { { QStringLiteral("Жили-были"), { 60, 200, 220, 36 } }, { QStringLiteral("старик"), { 300, 202, 150, 34 } },
            { QStringLiteral("со"), { 470, 204, 40, 32 } } },
        { { QStringLiteral("старухою"), { 60, 700, 240, 36 } } } } };
// Page 2 is landscape, 800 by 600, and its second word holds all five characters XML must escape.
const FixtureText kGreekPage { 2, { 800, 600 },
    { { { QStringLiteral("Ελλάδα"), { 500, 40, 150, 30 } }, { QStringLiteral("x<&>\"'"), { 660, 40, 100, 30 } } } } };
// The "Lost" entry points at page 99, which no fixture has; "Конец" points at page 3, the same
// page as the deepest nested entry.
const QString kOutline = QStringLiteral("(bookmarks (\"Глава 1\" \"#1\" (\"Раздел «1.1»\" \"#2\" (\"Пункт\" \"#3\")))"
                                        " (\"Lost\" \"#99\") (\"Конец\" \"#3\"))");

} // namespace

class TestEpubBook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesAValidFixedLayoutBook_data();
    void writesAValidFixedLayoutBook();
    void describesTheBook_data();
    void describesTheBook();
    void textsNoXmlCanCarry();
    void readsTextLayersOfAnyDepth();
    void wordsTurnWithTheirPage_data();
    void wordsTurnWithTheirPage();
    void damagedPagesKeepTheirPlace();
};

void TestEpubBook::initTestCase()
{
    // Skips every test when DjVuLibre or epubcheck is absent, since each test builds a DjVu and
    // most validate the book.
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    QUARVEL_SKIP_WITHOUT_TOOL(QFile::exists(kEpubCheck), "epubcheck is not installed (Debian package epubcheck)");
}

void TestEpubBook::writesAValidFixedLayoutBook_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("pages as they are") << QStringList {};
    // /fit sizes the pages for a screen of that many pixels; the smallest row also trims margins,
    // so some words may leave the page.
    QTest::newRow("fitted to a 6-inch screen") << QStringList { QStringLiteral("/fit=1072x1448") };
    QTest::newRow("small screen, trimmed") << QStringList { QStringLiteral("/fit=300x400"), QStringLiteral("/trim") };
}

void TestEpubBook::writesAValidFixedLayoutBook()
{
    QFETCH(QStringList, options);
    // The directory's name holds a space and the document a Cyrillic name, so paths with both
    // reach DjVuConvert and epubcheck.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/epub test-XXXXXX"));
    const QString djvu = makeMultiPageDjVu(dir.path(),
        { { PageKind::Bitonal, 600, 800, 300 }, { PageKind::Colour, 800, 600, 150 },
            { PageKind::Bitonal, 600, 800, 300 } },
        QStringLiteral("Книга"));
    QVERIFY(!djvu.isEmpty());
    QVERIFY(addTextLayer(djvu, { kRussianPage, kGreekPage }));
    // The metadata gives no language, so the "ru" expected below has to come from the document's
    // text.
    QVERIFY(describeDjVu(djvu, kOutline, { { "title", "Сказка" }, { "author", "А. С. Пушкин" } }));
    const QString book = dir.path() + QStringLiteral("/Книга.epub");

    const Run run
        = runConvert(QStringList { djvu, QStringLiteral("/silent"), QStringLiteral("/epub=") + book } + options);

    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const QString problems = epubCheckProblems(book);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    const BookContents contents = readBook(book, BookFormat::Epub);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(contents.title, QStringLiteral("Сказка"));
    QCOMPARE(contents.authors, QStringList { QStringLiteral("А. С. Пушкин") });
    QCOMPARE(contents.language, QStringLiteral("ru"));

    // Every page once, in order, at exactly the size it was rendered, and
    // the first one's picture is the cover without a page of its own.
    const QList<QImage> rendered = renderedPages(djvu, options, dir.path());
    QCOMPARE(rendered.size(), 3);
    QCOMPARE(contents.pages.size(), 3);
    QVERIFY(contents.cover);
    QCOMPARE(contents.cover->digest, contents.pages[0].digest);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(contents.pages[i].size, rendered[i].size());
        const QImage picture = QImage::fromData(readEntry(book, contents.pages[i].source));
        // Each stored picture must match the rendering within a mean of 1 level per channel, which
        // allows small encoding differences but not a different scale or crop.
        QVERIFY2(meanDifference(picture, rendered[i]) < 1.0, qPrintable(QStringLiteral("page %1").arg(i + 1)));
        // The page's viewport must state the picture's exact pixel size.
        const QByteArray page
            = readEntry(book, QStringLiteral("EPUB/pages/%1.xhtml").arg(i + 1, 4, 10, QLatin1Char('0')));
        QVERIFY(page.contains(
            QStringLiteral("content=\"width=%1, height=%2\"").arg(picture.width()).arg(picture.height()).toUtf8()));
    }
    QVERIFY(rendered[1].width() > rendered[1].height());

    // The text layer, word for word in reading order, each word on its page;
    // trimming may cut words off the page's edges, never reorder them.
    const bool trimmed = options.contains(QStringLiteral("/trim"));
    const QList<FixtureText> layers { kRussianPage, kGreekPage, FixtureText { 3, { 600, 800 }, {} } };
    QCOMPARE(contents.pageText.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QStringList expected;
        QList<QRect> expectedBoxes;
        const QSize pageSize = layers[i].pageSize;
        // Fixture boxes are in page units; scaling by rendered size over page size maps them onto
        // the picture, e.g. a 600x800 page rendered at 300x400 gives 0.5 both ways.
        const double scaleX = double(rendered[i].width()) / pageSize.width();
        const double scaleY = double(rendered[i].height()) / pageSize.height();
        for (const QList<FixtureWord> &line : layers[i].lines) {
            // Each word keeps its own left edge and width but takes its whole line's top and
            // height. On the Russian page's second line, tops 200, 202 and 204 with heights 36, 34
            // and 32 all end at 236, so every word there gets top 200 and height 36 before
            // scaling.
            QRect lineBox;
            for (const FixtureWord &word : line)
                lineBox = lineBox.united(word.box);
            for (const FixtureWord &word : line) {
                expected << word.text;
                expectedBoxes << QRect(qRound(word.box.left() * scaleX), qRound(lineBox.top() * scaleY),
                    qRound(word.box.width() * scaleX), qRound(lineBox.height() * scaleY));
            }
        }
        QStringList words;
        for (const BookWord &word : contents.pageText[i]) {
            words << word.text;
            QVERIFY2(QRect(QPoint(0, 0), rendered[i].size()).contains(word.box),
                qPrintable(QStringLiteral("page %1: \"%2\" lies outside the page").arg(i + 1).arg(word.text)));
        }
        // With /trim, words cut off at the edges may be absent, so the page's words need only
        // appear in expected in the same order, and their boxes are not checked.
        if (trimmed) {
            qsizetype at = 0;
            for (const QString &word : std::as_const(words)) {
                at = expected.indexOf(word, at);
                QVERIFY2(at >= 0, qPrintable(QStringLiteral("page %1: \"%2\" out of order").arg(i + 1).arg(word)));
            }
            continue;
        }
        QCOMPARE(words, expected);
        for (qsizetype w = 0; w < words.size(); ++w) {
            const QRect box = contents.pageText[i][w].box;
            const QRect want = expectedBoxes[w];
            // One pixel of slack in position and two in size absorb rounding on both sides.
            QVERIFY2(qAbs(box.left() - want.left()) <= 1 && qAbs(box.top() - want.top()) <= 1
                    && qAbs(box.width() - want.width()) <= 2 && qAbs(box.height() - want.height()) <= 2,
                qPrintable(QStringLiteral("page %1: \"%2\" at %3,%4 %5x%6")
                               .arg(i + 1)
                               .arg(words[w])
                               .arg(box.left())
                               .arg(box.top())
                               .arg(box.width())
                               .arg(box.height())));
        }
    }

    // The outline at its depth, the entry that leads nowhere dropped.
    QCOMPARE(contents.toc.size(), 4);
    // Title, level and zero-based page index of each kept entry: "Конец" leads to "#3", hence
    // index 2, and "Lost" is gone, leaving four of five.
    const QList<QPair<QString, QPair<int, int>>> toc {
        { QStringLiteral("Глава 1"), { 0, 0 } },
        { QStringLiteral("Раздел «1.1»"), { 1, 1 } },
        { QStringLiteral("Пункт"), { 2, 2 } },
        { QStringLiteral("Конец"), { 0, 2 } },
    };
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(contents.toc[i].title, toc[i].first);
        QCOMPARE(contents.toc[i].level, toc[i].second.first);
        QCOMPARE(contents.toc[i].pageIndex, toc[i].second.second);
    }
    // Only the source and the book remain: renderedPages removed its files, and the conversion
    // left nothing else beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList({ "Книга.djvu", "Книга.epub" }));
}

void TestEpubBook::describesTheBook_data()
{
    QTest::addColumn<Metadata>("metadata");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QList<FixtureText>>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("contents");

    const FixtureText english { 1, { 600, 800 },
        { { { "The", { 50, 50, 60, 30 } }, { "history", { 120, 50, 120, 30 } }, { "of", { 250, 50, 30, 30 } },
              { "the", { 290, 50, 50, 30 } }, { "town", { 350, 50, 80, 30 } } },
            { { "and", { 50, 100, 60, 30 } }, { "the", { 120, 100, 50, 30 } }, { "river", { 180, 100, 90, 30 } } } } };
    // The metadata's language name "Deutsch" must become the code "de", and its year the dc:date.
    QTest::newRow("language and date from the metadata, one outline entry")
        << Metadata { { "title", "Die Reise" }, { "language", "Deutsch" }, { "year", "1999" } }
        << QStringLiteral("(bookmarks (\"Anfang\" \"#2\"))") << QList<FixtureText> {} << "Die Reise"
        << "de"
        << "1999" << QStringList { "Anfang" };
    // No metadata and no outline: the title comes from the file name "plain", the language from
    // the English words, and the contents hold the title alone.
    QTest::newRow("language from the text, title from the file name")
        << Metadata {} << QString() << QList<FixtureText> { english } << "plain"
        << "en" << QString() << QStringList { "plain" };
    // A year that is no number yields no dc:date, and with nothing to go by the language is "und".
    QTest::newRow("neither: undetermined, a date that is no date")
        << Metadata { { "year", "around 1900" } } << QStringLiteral("(bookmarks (\"One\" \"#1\") (\"Two\" \"#2\"))")
        << QList<FixtureText> {} << "plain"
        << "und" << QString() << QStringList { "One", "Two" };
}

// Title, language, publication date and contents as the package says them:
// an outline of one or two entries is kept, a document without one gets
// its title as the only entry, no date unless the document gives one.
void TestEpubBook::describesTheBook()
{
    QFETCH(Metadata, metadata);
    QFETCH(QString, outline);
    QFETCH(QList<FixtureText>, text);
    QFETCH(QString, title);
    QFETCH(QString, language);
    QFETCH(QString, date);
    QFETCH(QStringList, contents);
    QTemporaryDir dir;
    // Two bitonal pages in a file named "plain", the title the second and third rows expect.
    const QString djvu = makeBitonalDjVu(dir.path(), 2, QStringLiteral("plain"));
    QVERIFY(!djvu.isEmpty());
    QVERIFY(text.isEmpty() || addTextLayer(djvu, text));
    QVERIFY(describeDjVu(djvu, outline, metadata));
    const QString book = dir.path() + QStringLiteral("/plain.epub");

    const Run run = runConvert({ djvu, QStringLiteral("/silent"), QStringLiteral("/epub=") + book });

    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const QString problems = epubCheckProblems(book);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    const BookContents read = readBook(book, BookFormat::Epub);
    QVERIFY2(read.readable, qPrintable(read.problem));
    QCOMPARE(read.title, title);
    QCOMPARE(read.language, language);
    QCOMPARE(read.pages.size(), 2);
    QStringList titles;
    for (const TocEntry &entry : read.toc)
        titles << entry.title;
    QCOMPARE(titles, contents);

    const QString package = QString::fromUtf8(readEntry(book, QStringLiteral("EPUB/package.opf")));
    const QRegularExpression dcDate(QStringLiteral("<dc:date>([^<]*)</dc:date>"));
    // With no dc:date element the match captures nothing, which compares equal to the empty
    // expected date.
    QCOMPARE(dcDate.match(package).captured(1), date);
    // The modification time must be UTC in the form YYYY-MM-DDThh:mm:ssZ, and the identifier a
    // urn:uuid of 36 lowercase hex digits and hyphens.
    QVERIFY(package.contains(QRegularExpression(
        QStringLiteral("<meta property=\"dcterms:modified\">\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ</meta>"))));
    QVERIFY(package.contains(
        QRegularExpression(QStringLiteral("<dc:identifier id=\"book-id\">urn:uuid:[0-9a-f-]{36}</dc:identifier>"))));
}

// A document whose title, author, outline and file name hold nothing XML
// can carry still makes a book epubcheck accepts: the title falls back to
// "Untitled", the author goes, an outline entry names its page, and a
// heading without a page of its own leads to its first child's. Every entry
// is stored readable by all and writable by its owner alone.
void TestEpubBook::textsNoXmlCanCarry()
{
    QTemporaryDir dir;
    // The file name itself is made of control characters, so not even it can give the title.
    const QString djvu = makeBitonalDjVu(dir.path(), 2, QStringLiteral("\x01\x02"));
    QVERIFY(!djvu.isEmpty());
    // The first outline title and the main title hold nothing usable; "Appendix" carries
    // characters XML cannot hold and has no page (""), and its child "Part" leads to page 2.
    QVERIFY(describeDjVu(djvu,
        QStringLiteral("(bookmarks (\"\\001\\002\" \"#1\") (\"Ap\\357\\277\\277pendix\" \"\" (\"Part\\013\" \"#2\")))"),
        { { "title", QStringLiteral("\x03\uFFFE") }, { "author", QStringLiteral("\x04") } }));
    const QString book = dir.path() + QStringLiteral("/book.epub");

    const Run run = runConvert({ djvu, QStringLiteral("/silent"), QStringLiteral("/epub=") + book });

    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const QString problems = epubCheckProblems(book);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    const BookContents read = readBook(book, BookFormat::Epub);
    QVERIFY2(read.readable, qPrintable(read.problem));
    QCOMPARE(read.title, QStringLiteral("Untitled"));
    QCOMPARE(read.authors, QStringList());
    QStringList contents;
    for (const TocEntry &entry : read.toc)
        contents << QStringLiteral("%1 %2@%3").arg(entry.level).arg(entry.title).arg(entry.pageIndex + 1);
    QCOMPARE(contents, QStringList({ "0 Page 1@1", "0 Appendix@2", "1 Part@2" }));

    const QMap<QString, int> modes = entryModes(book);
    // More than five entries shows the central directory was found and read, not merely that no
    // entry broke the rule.
    QVERIFY(modes.size() > 5);
    for (auto mode = modes.cbegin(); mode != modes.cend(); ++mode)
        QVERIFY2(mode.value() == 0644, qPrintable(mode.key() + QStringLiteral(": %1").arg(mode.value(), 0, 8)));
}

// OCR tools nest words in columns, regions and paragraphs, or stop at lines
// that hold their text whole; every word comes out in the document's order,
// a whole line as one piece, and rows count from the top.
void TestEpubBook::readsTextLayersOfAnyDepth()
{
    QTemporaryDir dir;
    const QString djvu = makeBitonalDjVu(dir.path(), 1, QStringLiteral("deep"));
    QVERIFY(!djvu.isEmpty());
    QFile layer(dir.filePath(QStringLiteral("layer.txt")));
    QVERIFY(layer.open(QIODevice::WriteOnly));
    // Nested as djvused writes text layers: a page holding a column, region and paragraph with two
    // lines, one split into words and one holding its text whole, then a word directly under the
    // page. Boxes are xmin ymin xmax ymax with y counting up from the bottom.
    layer.write("(page 0 0 600 800 (column 0 0 600 800 (region 0 0 600 800 (para 0 0 600 800"
                " (line 50 700 300 740 (word 50 700 120 740 \"\xd0\xbe\xd0\xb4\xd0\xb8\xd0\xbd\")"
                " (word 130 700 300 740 \"\xd0\xb4\xd0\xb2\xd0\xb0\"))"
                " (line 50 600 400 640 \"three four\")))) (word 10 10 60 30 \"end\"))\n");
    layer.close();
    QProcess djvused;
    djvused.start(QStringLiteral("djvused"),
        { QStringLiteral("-s"), QStringLiteral("-e"), QStringLiteral("select 1; set-txt ") + layer.fileName(), djvu });
    // djvused replaces page 1's text layer with the file's contents; waitForFinished uses its
    // default 30-second limit.
    QVERIFY(djvused.waitForFinished() && djvused.exitCode() == 0);
    const QString book = dir.filePath(QStringLiteral("deep.epub"));

    const Run run = runConvert({ djvu, QStringLiteral("/silent"), QStringLiteral("/epub=") + book });

    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const BookContents read = readBook(book, BookFormat::Epub);
    QVERIFY2(read.readable, qPrintable(read.problem));
    QCOMPARE(read.pageText.size(), 1);
    QStringList words;
    QList<QRect> boxes;
    for (const BookWord &word : read.pageText.first()) {
        words << word.text;
        boxes << word.box;
    }
    QCOMPARE(words, QStringList({ QStringLiteral("один"), QStringLiteral("два"), "three four", "end" }));
    // Rows flip from bottom-up to top-down: the first word spans x 50..120 and y 700..740 on an
    // 800-high page, so its box is left 50, top 800 - 740 = 60, 70 wide, 40 high.
    QCOMPARE(boxes.at(0), QRect(50, 60, 70, 40));
    // The whole line "three four" is one word spanning 50..400 and 600..640, hence top 160 and
    // width 350; the lone word "end" at 10..60 and 10..30 gets top 770.
    QCOMPARE(boxes.at(2), QRect(50, 160, 350, 40));
    QCOMPARE(boxes.at(3), QRect(10, 770, 50, 20));
}

// A page scanned sideways carries a rotation, and its text layer stays laid
// out on the page as scanned. Turned, the page's words must land on the
// same ink as they do on the page unturned.
void TestEpubBook::wordsTurnWithTheirPage_data()
{
    QTest::addColumn<int>("quarterTurns");
    QTest::newRow("90 degrees") << 1;
    QTest::newRow("180 degrees") << 2;
    QTest::newRow("270 degrees") << 3;
}

void TestEpubBook::wordsTurnWithTheirPage()
{
    QFETCH(int, quarterTurns);
    QTemporaryDir dir;
    const QString djvu
        = makeMultiPageDjVu(dir.path(), { { PageKind::Bitonal, 600, 800, 300 } }, QStringLiteral("page"));
    QVERIFY(!djvu.isEmpty());
    QVERIFY(addTextLayer(djvu, { kRussianPage }));
    // Converts the DjVu as it stands now and reads the book back; a failed run yields a
    // default-constructed BookContents.
    const auto convert = [&](const QString &name) {
        const QString book = dir.filePath(name);
        const Run run = runConvert({ djvu, QStringLiteral("/silent"), QStringLiteral("/epub=") + book });
        return run.exitCode == 0 ? readBook(book, BookFormat::Epub) : BookContents {};
    };
    // The first page's picture from a book, found by the source path readBook reported; value(0)
    // gives an empty source when there are no pages.
    const auto picture = [&](const QString &name, const BookContents &book) {
        return QImage::fromData(readEntry(dir.filePath(name), book.pages.value(0).source));
    };
    const BookContents upright = convert(QStringLiteral("upright.epub"));
    QVERIFY2(upright.readable, qPrintable(upright.problem));
    QProcess djvused;
    // Only the page's rotation changes between the two conversions; its picture data and text
    // layer stay as they are.
    djvused.start(QStringLiteral("djvused"),
        { QStringLiteral("-s"), QStringLiteral("-e"), QStringLiteral("select 1; set-rotation %1").arg(quarterTurns),
            djvu });
    QVERIFY(djvused.waitForFinished() && djvused.exitCode() == 0);
    const BookContents turned = convert(QStringLiteral("turned.epub"));
    QVERIFY2(turned.readable, qPrintable(turned.problem));

    // Counter-clockwise, as DjVu turns its pages (y runs down here).
    const QTransform turn = QTransform().rotate(-90.0 * quarterTurns);
    const QImage uprightPicture = picture(QStringLiteral("upright.epub"), upright);
    const QImage turnedPicture = picture(QStringLiteral("turned.epub"), turned);
    QVERIFY(meanDifference(uprightPicture.transformed(turn), turnedPicture) < 1.0);
    // trueMatrix adds the shift QImage::transformed applies so the rotated picture starts at 0,0;
    // with it, upright boxes map onto the turned picture's pixels. For one quarter turn a point
    // (x, y) lands near (y, width - x).
    const QTransform onTurned = QImage::trueMatrix(turn, uprightPicture.width(), uprightPicture.height());
    // Same number of words in the same order, each within the same slack as the unturned checks.
    QCOMPARE(turned.pageText.value(0).size(), upright.pageText.value(0).size());
    for (qsizetype w = 0; w < upright.pageText[0].size(); ++w) {
        const BookWord &word = turned.pageText[0][w];
        const QRect want = onTurned.mapRect(upright.pageText[0][w].box);
        QCOMPARE(word.text, upright.pageText[0][w].text);
        QVERIFY2(qAbs(word.box.left() - want.left()) <= 1 && qAbs(word.box.top() - want.top()) <= 1
                && qAbs(word.box.width() - want.width()) <= 2 && qAbs(word.box.height() - want.height()) <= 2,
            qPrintable(QStringLiteral("\"%1\" at %2,%3 %4x%5, not %6,%7 %8x%9")
                           .arg(word.text)
                           .arg(word.box.left())
                           .arg(word.box.top())
                           .arg(word.box.width())
                           .arg(word.box.height())
                           .arg(want.left())
                           .arg(want.top())
                           .arg(want.width())
                           .arg(want.height())));
    }
}

// A page that cannot be decoded stands in the book as a page that says so
// (exit code 3) and the book stays valid; a document of which no page
// decodes leaves neither the book nor any part of it behind.
void TestEpubBook::damagedPagesKeepTheirPlace()
{
    QTemporaryDir dir;
    // Four pages with only page 3 broken: the run finishes with exit code 3 and the book still
    // holds four pages.
    const QString damaged = makeDjVuWithBrokenPages(dir.path(), 4, { 3 }, QStringLiteral("damaged"));
    QVERIFY(!damaged.isEmpty());
    const QString book = dir.path() + QStringLiteral("/damaged.epub");
    Run run = runConvert({ damaged, QStringLiteral("/silent"), QStringLiteral("/epub=") + book });
    QCOMPARE(run.exitCode, 3);
    const QString problems = epubCheckProblems(book);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    QCOMPARE(readBook(book, BookFormat::Epub).pages.size(), 4);

    // Both pages broken: exit code 1, a single line of error, and neither hopeless.epub nor any
    // other new file in the directory.
    const QString hopeless = makeDjVuWithBrokenPages(dir.path(), 2, { 1, 2 }, QStringLiteral("hopeless"));
    QVERIFY(!hopeless.isEmpty());
    run = runConvert({ hopeless, QStringLiteral("/silent"), QStringLiteral("/epub=") + dir.path() + "/hopeless.epub" });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errors.trimmed().count('\n'), 0);
    QVERIFY(!QFileInfo::exists(dir.path() + "/hopeless.epub"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList(
            { QStringLiteral("damaged.djvu"), QStringLiteral("damaged.epub"), QStringLiteral("hopeless.djvu") }));
}

QTEST_GUILESS_MAIN(TestEpubBook)
#include "test_epubbook.moc"

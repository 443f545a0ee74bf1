// Recognised text (/ocr, --ocr): pages printed from a font at 300 dpi,
// without a text layer, come out of DjVuConvert's EPUB with the words
// Tesseract reads off them, each over the place it was printed; a page with
// a text layer of its own keeps it; a missing language pack stops the run
// before any page is read.

#include "book/readbook.h"
#include "convert/ocrlanguages.h"
#include "support/djvufixtures.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace DjVuFixtures;

namespace {

const QString kConverter = QStringLiteral(QUARVEL_TOOLSET_DIR "/DjVuConvert.exe");
const QString kBatch = QStringLiteral(QUARVEL_APP_DIR "/quarvel-convert");
const QString kFont = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");

// A page of 4 x 3 inches at 300 dpi.
constexpr int kDpi = 300;
const QSize kPageSize(1200, 900);

const QList<QStringList> kEnglishLines {
    { "Harbour", "lanterns", "glowed", "over" },
    { "the", "quiet", "copper", "meadow" },
    { "while", "seven", "pigeons", "slept." },
};
const QList<QStringList> kRussianLines {
    { "Широкая", "электрификация" },
    { "южных", "губерний", "даст" },
    { "мощный", "толчок" },
};

struct Run {
    int exitCode = -1;
    QString output;
    QString errors;
};

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(300000))
        return {};
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
}

// Prints the lines in Liberation Serif of 14 points, as a book sets its
// text; each word with the box its letters take on the page.
QImage printedPage(const QList<QStringList> &lines, QList<FixtureWord> *words)
{
    QImage page(kPageSize, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(14 * kDpi / 72);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font, &page);
    int baseline = 150;
    for (const QStringList &line : lines) {
        int x = 100;
        for (const QString &word : line) {
            painter.drawText(x, baseline, word);
            words->append({ word, metrics.tightBoundingRect(word).translated(x, baseline) });
            x += metrics.horizontalAdvance(word + u' ');
        }
        baseline += metrics.lineSpacing() * 3 / 2;
    }
    return page;
}

bool runTool(const QString &program, const QStringList &arguments)
{
    const Run done = run(program, arguments);
    if (done.exitCode != 0)
        qWarning("%s failed: %s", qPrintable(program), qPrintable(done.errors));
    return done.exitCode == 0;
}

// The pages as a bundled DjVu document: each drawn, made black and white and
// encoded by cjb2 at 300 dpi. pageWords gets each page's printed words.
QString printedDocument(
    const QString &dir, const QList<QList<QStringList>> &pages, QList<QList<FixtureWord>> *pageWords)
{
    QStringList pageFiles;
    for (int i = 0; i < pages.size(); ++i) {
        QList<FixtureWord> words;
        const QImage page = printedPage(pages[i], &words).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        const QString pbm = dir + QStringLiteral("/p%1.pbm").arg(i + 1);
        const QString djvu = dir + QStringLiteral("/p%1.djvu").arg(i + 1);
        if (!page.save(pbm, "PBM") || !runTool(QStringLiteral("cjb2"), { "-dpi", QString::number(kDpi), pbm, djvu }))
            return {};
        pageFiles << djvu;
        pageWords->append(words);
    }
    const QString document = dir + QStringLiteral("/printed.djvu");
    return runTool(QStringLiteral("djvm"), QStringList { "-c", document } + pageFiles) ? document : QString();
}

QStringList textsOf(const QList<BookWord> &words)
{
    QStringList texts;
    for (const BookWord &word : words)
        texts << word.text;
    return texts;
}

QStringList textsOf(const QList<FixtureWord> &words)
{
    QStringList texts;
    for (const FixtureWord &word : words)
        texts << word.text;
    return texts;
}

// A folder of Tesseract packs holding only these, for TESSDATA_PREFIX.
QProcessEnvironment withPacks(const QString &folder, const QStringList &packs)
{
    QDir().mkpath(folder);
    for (const QString &pack : packs)
        QFile::copy(tessdataFolder() + u'/' + pack + QStringLiteral(".traineddata"),
            folder + u'/' + pack + QStringLiteral(".traineddata"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSDATA_PREFIX"), folder);
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    return environment;
}

bool hasPack(const QString &pack)
{
    return QFile::exists(tessdataFolder() + u'/' + pack + QStringLiteral(".traineddata"));
}

} // namespace

class RecognisedTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printedWordsAreRecognisedWithTheirBoxes();
    void aPageWithATextLayerKeepsIt();
    void reflowedKindlePagesCarryTheRecognisedWords();
    void theBatchCommandTellsWhichPageIsRead();
    void theDocumentsLanguageIsRead_data();
    void theDocumentsLanguageIsRead();
    void aMissingLanguagePackIsRefusedBeforeTheRun_data();
    void aMissingLanguagePackIsRefusedBeforeTheRun();

private:
    QTemporaryDir m_dir;
};

void RecognisedTextTest::initTestCase()
{
    if (!djvuToolsAvailable())
        QSKIP("DjVuLibre's tools are not installed");
    if (!QFile::exists(kFont))
        QSKIP("Liberation Serif is not installed (fonts-liberation2)");
    if (!hasPack(QStringLiteral("eng")))
        QSKIP("Tesseract's English pack is not installed (tesseract-ocr-eng)");
}

// Every word, in reading order, each over the place it was printed on the
// book's picture (which is smaller than the page).
void RecognisedTextTest::printedWordsAreRecognisedWithTheirBoxes()
{
    QList<QList<FixtureWord>> printed;
    const QString document = printedDocument(m_dir.path(), { kEnglishLines }, &printed);
    QVERIFY(!document.isEmpty());
    const QString book = m_dir.filePath(QStringLiteral("printed.epub"));

    // Fitted to a small screen: the page is read at its own 300 dpi, the
    // words placed on the smaller picture.
    const Run converted = run(kConverter, { document, "/silent", "/epub=" + book, "/fit=600x800", "/ocr" });
    QCOMPARE(converted.exitCode, 0);
    QVERIFY2(converted.output.contains(QStringLiteral("recognising page 1 of 1\n")), qPrintable(converted.output));
    QCOMPARE(converted.errors, QString());

    const BookContents contents = readBook(book, BookFormat::Epub);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(contents.pageText.size(), 1);
    const QList<BookWord> &words = contents.pageText.first();
    QCOMPARE(textsOf(words), textsOf(printed.first()));
    const QSize picture = contents.pages.first().size;
    QCOMPARE(picture, QSize(600, 450));
    const double scale = double(picture.width()) / kPageSize.width();
    // The book places a word across its line's rows, which give the text
    // its size: the printed word's columns, its line's rows.
    QList<QRect> lineRows;
    for (qsizetype first = 0; const QStringList &line : kEnglishLines) {
        QRect rows;
        for (qsizetype i = first; i < first + line.size(); ++i)
            rows = rows.united(printed.first()[i].box);
        for (qsizetype i = 0; i < line.size(); ++i)
            lineRows << rows;
        first += line.size();
    }
    for (int i = 0; i < words.size(); ++i) {
        const QRect drawn = printed.first()[i].box;
        const QRect expected(QPoint(qRound(drawn.left() * scale), qRound(lineRows[i].top() * scale)),
            QPoint(qRound(drawn.right() * scale), qRound(lineRows[i].bottom() * scale)));
        const QRect found = words[i].box;
        const QRect common = found.intersected(expected);
        const double overlap = double(common.width()) * common.height()
            / (double(found.width()) * found.height() + double(expected.width()) * expected.height()
                - double(common.width()) * common.height());
        QVERIFY2(overlap > 0.6,
            qPrintable(QStringLiteral("%1: found at %2,%3 %4x%5, printed at %6,%7 %8x%9")
                           .arg(words[i].text)
                           .arg(found.x())
                           .arg(found.y())
                           .arg(found.width())
                           .arg(found.height())
                           .arg(expected.x())
                           .arg(expected.y())
                           .arg(expected.width())
                           .arg(expected.height())));
    }
}

// The document's own words stand, even where they differ from the print;
// only the page without a layer is read, and said to be.
void RecognisedTextTest::aPageWithATextLayerKeepsIt()
{
    QTemporaryDir dir;
    QList<QList<FixtureWord>> printed;
    const QString document = printedDocument(dir.path(), { kEnglishLines, kEnglishLines.mid(1) }, &printed);
    QVERIFY(!document.isEmpty());
    const QList<FixtureWord> layer { { QStringLiteral("Layer"), QRect(100, 100, 200, 60) },
        { QStringLiteral("words"), QRect(320, 100, 200, 60) } };
    QVERIFY(addTextLayer(document, { { 1, kPageSize, { layer } } }));
    const QString book = dir.filePath(QStringLiteral("layered.epub"));

    const Run converted = run(kConverter, { document, "/silent", "/epub=" + book, "/ocr=eng" });
    QCOMPARE(converted.exitCode, 0);
    QVERIFY2(!converted.output.contains(QStringLiteral("recognising page 1 ")), qPrintable(converted.output));
    QVERIFY2(converted.output.contains(QStringLiteral("recognising page 2 of 2\n")), qPrintable(converted.output));

    const BookContents contents = readBook(book, BookFormat::Epub);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(contents.pageText.size(), 2);
    QCOMPARE(textsOf(contents.pageText[0]), textsOf(layer));
    QCOMPARE(textsOf(contents.pageText[1]), textsOf(printed[1]));
}

// Reflowed, the recognised words are what the flow lays out: the Kindle
// book's pages, read back, hold every printed word in order, and the
// converter says which page each book page came from.
void RecognisedTextTest::reflowedKindlePagesCarryTheRecognisedWords()
{
    QTemporaryDir dir;
    QList<QList<FixtureWord>> printed;
    const QString document = printedDocument(dir.path(), { kEnglishLines, kEnglishLines.mid(1) }, &printed);
    QVERIFY(!document.isEmpty());
    const QString book = dir.filePath(QStringLiteral("reflowed.azw3"));

    const Run converted
        = run(kConverter, { document, "/silent", "/azw3=" + book, "/fit=1072x1448", "/reflow=1.6", "/ocr=eng" });
    QCOMPARE(converted.exitCode, 0);
    QVERIFY2(converted.output.contains(QStringLiteral("recognising page 2 of 2\n")), qPrintable(converted.output));
    QVERIFY2(
        converted.output.contains(QStringLiteral("book page 1: source pages 1-2\n")), qPrintable(converted.output));

    const BookContents contents = readBook(book, BookFormat::Azw3);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QStringList words;
    for (const QList<BookWord> &page : contents.pageText)
        words << textsOf(page);
    QCOMPARE(words, textsOf(printed[0]) + textsOf(printed[1]));
}

// The page being read reaches the batch command's line as the run's
// progress (here in the line protocol a --jobs parent reads), and the book
// gets the words.
void RecognisedTextTest::theBatchCommandTellsWhichPageIsRead()
{
    QTemporaryDir dir;
    QList<QList<FixtureWord>> printed;
    const QString document = printedDocument(dir.path(), { kEnglishLines }, &printed);
    QVERIFY(!document.isEmpty());

    const Run converted
        = run(kBatch, { "--report-protocol", "--format", "epub", "--ocr=en", "--out", dir.path(), "--", document });
    QCOMPARE(converted.exitCode, 0);
    QVERIFY2(converted.output.contains(QStringLiteral("\nprogress 1 recognising 1 1\n")), qPrintable(converted.output));
    const BookContents contents = readBook(dir.filePath(QStringLiteral("printed.epub")), BookFormat::Epub);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(textsOf(contents.pageText.first()), textsOf(printed.first()));
}

// Without languages given, the document's metadata language is read when
// its pack is there, else English.
void RecognisedTextTest::theDocumentsLanguageIsRead_data()
{
    QTest::addColumn<QStringList>("packs");
    QTest::addColumn<bool>("russianRead");
    QTest::newRow("its pack installed") << QStringList { "eng", "rus" } << true;
    QTest::newRow("English only") << QStringList { "eng" } << false;
}

void RecognisedTextTest::theDocumentsLanguageIsRead()
{
    QFETCH(QStringList, packs);
    QFETCH(bool, russianRead);
    if (!hasPack(QStringLiteral("rus")))
        QSKIP("Tesseract's Russian pack is not installed (tesseract-ocr-rus)");
    QTemporaryDir dir;
    QList<QList<FixtureWord>> printed;
    const QString document = printedDocument(dir.path(), { kRussianLines }, &printed);
    QVERIFY(!document.isEmpty());
    QVERIFY(describeDjVu(document, {}, { { QStringLiteral("language"), QStringLiteral("Russian") } }));
    const QString book = dir.filePath(QStringLiteral("russian.epub"));

    const Run converted = run(kConverter, { document, "/silent", "/epub=" + book, "/ocr" },
        withPacks(dir.filePath(QStringLiteral("packs")), packs));
    QCOMPARE(converted.exitCode, 0);
    const BookContents contents = readBook(book, BookFormat::Epub);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(contents.pageText.size(), 1);
    const QStringList read = textsOf(contents.pageText.first());
    QVERIFY(!read.isEmpty());
    QCOMPARE(read == textsOf(printed.first()), russianRead);
}

// Named before a page is read, the book not begun: by the batch command
// before it starts, by the converter before it reads the document's pages.
void RecognisedTextTest::aMissingLanguagePackIsRefusedBeforeTheRun_data()
{
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("languages");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("batch, ISO code") << true << "en,de" << 2
                                     << "quarvel-convert: no language pack for German (deu) is installed: "
                                        "install tesseract-ocr-deu\n";
    QTest::newRow("batch, Tesseract's name") << true << "chi_tra" << 2
                                             << "quarvel-convert: no language pack for Traditional Chinese (chi_tra) "
                                                "is installed: install tesseract-ocr-chi-tra\n";
    QTest::newRow("converter") << false << "eng+deu" << 1
                               << "DjVuConvert: no Tesseract language pack for \"deu\" is installed (Debian: "
                                  "tesseract-ocr-deu)\n";
}

void RecognisedTextTest::aMissingLanguagePackIsRefusedBeforeTheRun()
{
    QFETCH(bool, batch);
    QFETCH(QString, languages);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QList<QList<FixtureWord>> printed;
    const QString document = printedDocument(dir.path(), { kEnglishLines }, &printed);
    QVERIFY(!document.isEmpty());
    const QProcessEnvironment englishOnly = withPacks(dir.filePath(QStringLiteral("packs")), { "eng" });
    const QString book = dir.filePath(QStringLiteral("printed.epub"));

    const Run refused = batch
        ? run(kBatch, { "--format", "epub", "--ocr=" + languages, "--out", dir.path(), document }, englishOnly)
        : run(kConverter, { document, "/silent", "/epub=" + book, "/ocr=" + languages }, englishOnly);
    QCOMPARE(refused.exitCode, exitCode);
    QCOMPARE(refused.errors, error);
    QVERIFY2(!refused.output.contains(QStringLiteral("page 1")), qPrintable(refused.output));
    QVERIFY(!QFile::exists(book));
}

QTEST_MAIN(RecognisedTextTest)
#include "test_recognisedtext.moc"

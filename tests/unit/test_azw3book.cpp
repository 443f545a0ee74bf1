// DjVuConvert's own AZW3 (/azw3=): a Kindle fixed-layout book with the text
// layer as live words, read back by the program's own reader, by calibre
// and by libmobi's mobitool, page by page and word by word.

#include "book/mobiheader.h"
#include "book/palmdatabase.h"
#include "book/readbook.h"
#include "support/djvufixtures.h"
#include "support/requiredtools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace DjVuFixtures;

namespace {

const QString kProgram = QStringLiteral(QUARVEL_TOOLSET_DIR "/DjVuConvert.exe");

struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(300000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

// The book's EXTH entries by type, from the KF8 header in record 0.
MobiHeader headerOf(const QByteArray &file)
{
    const PalmDatabase database(file);
    return readMobiHeader(database.record(0));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The words each page must carry, in reading order: those of the text
// layer, in order, none on the page without a layer.
const FixtureText kRussianPage { 1, { 600, 800 },
    { { { QStringLiteral("Глава"), { 60, 100, 120, 40 } }, { QStringLiteral("первая"), { 200, 100, 160, 40 } } },
        { { QStringLiteral("Жили-были"), { 60, 200, 220, 36 } }, { QStringLiteral("старик"), { 300, 202, 150, 34 } },
            { QStringLiteral("со"), { 470, 204, 40, 32 } } },
        { { QStringLiteral("старухою"), { 60, 700, 240, 36 } } } } };
const FixtureText kGreekPage { 2, { 800, 600 },
    { { { QStringLiteral("Ελλάδα"), { 500, 40, 150, 30 } }, { QStringLiteral("x<&>\"'"), { 660, 40, 100, 30 } } } } };
const QList<FixtureText> kLayers { kRussianPage, kGreekPage, FixtureText { 3, { 600, 800 }, {} } };
const QString kOutline = QStringLiteral("(bookmarks (\"Глава 1\" \"#1\" (\"Раздел «1.1»\" \"#2\" (\"Пункт\" \"#3\")))"
                                        " (\"Lost\" \"#99\") (\"Конец\" \"#3\"))");

QStringList wordsOf(const FixtureText &layer)
{
    QStringList words;
    for (const QList<FixtureWord> &line : layer.lines) {
        for (const FixtureWord &word : line)
            words << word.text;
    }
    return words;
}

} // namespace

class TestAzw3Book : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void writesAFixedLayoutKindleBook_data();
    void writesAFixedLayoutKindleBook();
    void calibreReadsTheWordsAndTheMetadata();
    void mobitoolReadsTheBook();

private:
    QString m_djvu;
    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/azw3 test-XXXXXX") };
};

void TestAzw3Book::initTestCase()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
}

// A document of three pages: Russian text, a landscape colour page with
// Greek and markup characters, a page without text; a nested outline with
// an entry that leads nowhere.
void TestAzw3Book::init()
{
    if (!m_djvu.isEmpty())
        return;
    m_djvu = makeMultiPageDjVu(m_dir.path(),
        { { PageKind::Bitonal, 600, 800, 300 }, { PageKind::Colour, 800, 600, 150 },
            { PageKind::Bitonal, 600, 800, 300 } },
        QStringLiteral("Книга"));
    QVERIFY(!m_djvu.isEmpty());
    QVERIFY(addTextLayer(m_djvu, { kRussianPage, kGreekPage }));
    QVERIFY(describeDjVu(m_djvu, kOutline, { { "title", "Сказка" }, { "author", "А. С. Пушкин" } }));
}

void TestAzw3Book::writesAFixedLayoutKindleBook_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("resolution");
    QTest::newRow("pages as they are") << QStringList {} << QSize(800, 800);
    QTest::newRow("fitted to a small screen") << QStringList { QStringLiteral("/fit=300x400") } << QSize(300, 400);
}

void TestAzw3Book::writesAFixedLayoutKindleBook()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, resolution);
    const QString book = m_dir.path() + QStringLiteral("/Книга.azw3");
    QFile::remove(book);

    const Run converted
        = run(kProgram, QStringList { m_djvu, QStringLiteral("/silent"), QStringLiteral("/azw3=") + book } + options);

    QVERIFY2(converted.exitCode == 0, converted.errors.constData());
    const BookContents contents = readBook(book, BookFormat::Azw3);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(contents.title, QStringLiteral("Сказка"));
    QCOMPARE(contents.authors, QStringList { QStringLiteral("А. С. Пушкин") });

    // Every page once, in order, the first one's JPEG as the cover beside it.
    QCOMPARE(contents.pages.size(), 3);
    QVERIFY(contents.cover);
    QCOMPARE(contents.cover->format, QByteArray("jpeg"));
    QCOMPARE(contents.cover->size, contents.pages[0].size);
    QVERIFY(contents.pages[1].size.width() > contents.pages[1].size.height());

    // Every page's words in reading order, each inside its page.
    QCOMPARE(contents.pageText.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QStringList words;
        for (const BookWord &word : contents.pageText[i]) {
            words << word.text;
            QVERIFY2(QRect(QPoint(0, 0), contents.pages[i].size).contains(word.box),
                qPrintable(QStringLiteral("page %1: \"%2\" lies outside the page").arg(i + 1).arg(word.text)));
        }
        QCOMPARE(words, wordsOf(kLayers[i]));
    }
    // The first line's words stand side by side on one line.
    const QList<BookWord> &first = contents.pageText[0];
    QCOMPARE(first[0].box.top(), first[1].box.top());
    QVERIFY(first[0].box.right() < first[1].box.left());

    // The outline as the Kindle's contents, at its depth, the entry that
    // leads nowhere dropped.
    const QList<QPair<QString, QPair<int, int>>> toc {
        { QStringLiteral("Глава 1"), { 0, 0 } },
        { QStringLiteral("Раздел «1.1»"), { 1, 1 } },
        { QStringLiteral("Пункт"), { 2, 2 } },
        { QStringLiteral("Конец"), { 0, 2 } },
    };
    QCOMPARE(contents.toc.size(), toc.size());
    for (int i = 0; i < toc.size(); ++i) {
        QCOMPARE(contents.toc[i].title, toc[i].first);
        QCOMPARE(contents.toc[i].level, toc[i].second.first);
        QCOMPARE(contents.toc[i].pageIndex, toc[i].second.second);
    }

    // Fixed layout at the pages' resolution, in Russian, and no comic: a
    // Kindle keeps a comic's text from being searched.
    const MobiHeader header = headerOf(fileBytes(book));
    QVERIFY(header.isKf8());
    QCOMPARE(header.exthValues(122), QList<QByteArray> { "true" });
    const QSize size = contents.pages[0].size.expandedTo(contents.pages[1].size);
    QCOMPARE(header.exthValues(126),
        QList<QByteArray> { QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) });
    QCOMPARE(size, resolution);
    QCOMPARE(header.exthValues(524), QList<QByteArray> { "ru" });
    for (const auto &[type, value] : header.exth)
        QVERIFY2(value != "comic", qPrintable(QStringLiteral("EXTH %1 says comic").arg(type)));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList({ "Книга.azw3", "Книга.djvu" }));
}

// calibre's own reading: its text extraction finds every word in order,
// and its metadata reader the title, author and language.
void TestAzw3Book::calibreReadsTheWordsAndTheMetadata()
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("ebook-convert"));
    const QString meta = QStandardPaths::findExecutable(QStringLiteral("ebook-meta"));
    QUARVEL_SKIP_WITHOUT_TOOL(!convert.isEmpty() && !meta.isEmpty(), "calibre is not installed");
    const QString book = m_dir.path() + QStringLiteral("/calibre.azw3");
    QCOMPARE(run(kProgram, { m_djvu, QStringLiteral("/silent"), QStringLiteral("/azw3=") + book }).exitCode, 0);

    const QString text = m_dir.path() + QStringLiteral("/calibre.txt");
    const Run extracted = run(convert, { book, text });
    QVERIFY2(extracted.exitCode == 0, extracted.errors.constData());
    const QString found = QString::fromUtf8(fileBytes(text));
    qsizetype at = 0;
    for (const FixtureText &layer : kLayers) {
        for (const QString &word : wordsOf(layer)) {
            const qsizetype next = found.indexOf(word, at);
            QVERIFY2(next >= 0, qPrintable(QStringLiteral("\"%1\" missing or out of order in:\n%2").arg(word, found)));
            at = next + word.size();
        }
    }

    const Run described = run(meta, { book });
    QVERIFY2(described.exitCode == 0, described.errors.constData());
    const QString metadata = QString::fromUtf8(described.output);
    QVERIFY2(metadata.contains(QRegularExpression(QStringLiteral("Title\\s*:\\s*Сказка"))), qPrintable(metadata));
    QVERIFY2(metadata.contains(QRegularExpression(QStringLiteral("Author\\(s\\)\\s*:\\s*А. С. Пушкин"))),
        qPrintable(metadata));
    QVERIFY2(metadata.contains(QRegularExpression(QStringLiteral("Languages\\s*:\\s*rus"))), qPrintable(metadata));
}

// libmobi rebuilds the book's XHTML from the skeletons and fragments: every
// page's words are in it, and the fixed layout is in its metadata.
void TestAzw3Book::mobitoolReadsTheBook()
{
    const QString mobitool = QStandardPaths::findExecutable(QStringLiteral("mobitool"));
    QUARVEL_SKIP_WITHOUT_TOOL(
        !mobitool.isEmpty(), "libmobi's mobitool is not installed (Debian package libmobi-tools)");
    const QString book = m_dir.path() + QStringLiteral("/mobitool.azw3");
    QCOMPARE(run(kProgram, { m_djvu, QStringLiteral("/silent"), QStringLiteral("/azw3=") + book }).exitCode, 0);

    const QString out = m_dir.path() + QStringLiteral("/mobitool");
    QVERIFY(QDir().mkpath(out));
    const Run dumped = run(mobitool, { QStringLiteral("-s"), QStringLiteral("-o"), out, book });
    QVERIFY2(dumped.exitCode == 0, (dumped.output + dumped.errors).constData());
    QString text;
    QString package;
    QDirIterator files(out, QDir::Files, QDirIterator::Subdirectories);
    QStringList pages;
    while (files.hasNext()) {
        const QString name = files.next();
        if (name.endsWith(QStringLiteral(".html")))
            pages << name;
        else if (name.endsWith(QStringLiteral(".opf")))
            package = QString::fromUtf8(fileBytes(name));
    }
    pages.sort();
    QCOMPARE(pages.size(), 3);
    // The pages' text as a reader shows it: markup out, entities read.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (const QString &name : std::as_const(pages))
        text += QString::fromUtf8(fileBytes(name)).replace(tag, QStringLiteral(" "));
    for (const auto &[entity, letter] : QList<QPair<QString, QString>> { { "&lt;", "<" }, { "&gt;", ">" },
             { "&quot;", "\"" }, { "&apos;", "'" }, { "&#39;", "'" }, { "&amp;", "&" } })
        text.replace(entity, letter);
    qsizetype at = 0;
    for (const FixtureText &layer : kLayers) {
        for (const QString &word : wordsOf(layer)) {
            const qsizetype next = text.indexOf(word, at);
            QVERIFY2(next >= 0, qPrintable(QStringLiteral("\"%1\" missing or out of order in:\n%2").arg(word, text)));
            at = next + word.size();
        }
    }
    QVERIFY2(package.contains(QStringLiteral("<meta name=\"fixed-layout\" content=\"true\"/>")), qPrintable(package));
    QVERIFY2(package.contains(QStringLiteral("<meta name=\"original-resolution\" content=\"800x800\"/>")),
        qPrintable(package));
    QVERIFY2(!package.contains(QStringLiteral("comic")), qPrintable(package));
}

QTEST_GUILESS_MAIN(TestAzw3Book)
#include "test_azw3book.moc"

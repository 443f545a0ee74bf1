// DjVuConvert's picture folder (/pictures=): beside the TIFF of JPEG pages,
// each page's own picture, a grey page as the very PNG the EPUB would hold
// (or, with /gif, a GIF of the same levels), a colour page as the very JPEG
// of its TIFF page.

#include "book/ziparchive.h"
#include "support/djvufixtures.h"
#include "support/requiredtools.h"
#include "support/tiffpages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <tiffio.h>

using namespace DjVuFixtures;

namespace {

// Directory holding DjVuConvert.exe, fixed at build time by the QUARVEL_TOOLSET_DIR definition;
// every run in this file starts the program from there.
const QString kToolsetDir = QStringLiteral(QUARVEL_TOOLSET_DIR);

// What one DjVuConvert run left behind: its exit code, or -1 when it did not exit normally, and
// both output streams in full.
struct Run {
    int exitCode = -1;
    QByteArray errors;
    QByteArray output;
};

// Starts DjVuConvert with the source first, /silent always added, then the caller's options, and
// waits up to two minutes. The exit code is read only after a normal exit, so a crash shows as -1,
// which no check here expects.
Run runConvert(const QString &source, const QStringList &options)
{
    QProcess process;
    process.start(
        kToolsetDir + QStringLiteral("/DjVuConvert.exe"), QStringList { source, QStringLiteral("/silent") } + options);
    process.waitForFinished(120000);
    const bool exited = process.exitStatus() == QProcess::NormalExit;
    return { exited ? process.exitCode() : -1, process.readAllStandardError(), process.readAllStandardOutput() };
}

// Whole content of a file, or an empty array when it cannot be opened, so a picture that was never
// written simply fails the byte comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites the picture data of the n-th (from 1) bitonal page, as
// makeDjVuWithBrokenPages does, so that page cannot be decoded.
bool damageBitonalPage(const QString &djvu, int n)
{
    QByteArray data = readAll(djvu);
    // Starting at -1 makes the first search begin at byte 0, and each later search begins one past
    // the previous hit. With n = 2 the loop stops on the second "Sjbz" chunk ID in the file. When
    // fewer than n are found, at ends at -1.
    qsizetype at = -1;
    for (int i = 0; i < n; ++i)
        at = data.indexOf("Sjbz", at + 1);
    if (at < 0)
        return false;
    // The four bytes after the chunk ID hold its length, big-endian, and the chunk's data starts 8
    // bytes after the ID. The loop keeps the first 4 data bytes and overwrites the rest up to the
    // chunk's end, so the file keeps its size and layout.
    const qsizetype length = qFromBigEndian<quint32>(data.constData() + at + 4);
    for (qsizetype i = at + 12; i < at + 8 + length; ++i)
        data[i] = char(i * 37);
    QFile file(djvu);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Grey level of every pixel, row by row, so two images can be compared by their levels whatever
// format stores them; a GIF and the EPUB's PNG differ in bytes but must give the same list.
QList<int> greyValues(const QImage &image)
{
    QList<int> values;
    values.reserve(qsizetype(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            values << qGray(image.pixel(x, y));
    }
    return values;
}

// Names of the plain files in a folder, in QDir's default name order, so the listings below can be
// compared with fixed lists.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files);
}

} // namespace

class TestDjVuConvertPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesEachPagesPicture();
    void failsWithoutLeavingPictures_data();
    void failsWithoutLeavingPictures();
};

void TestDjVuConvertPictures::initTestCase()
{
    // Without DjVuLibre's tools no fixture can be built, so every test here is skipped instead of
    // failed; the program itself must exist either way.
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    QVERIFY(QFile::exists(kToolsetDir + QStringLiteral("/DjVuConvert.exe")));
}

// Text, colour, a damaged text page (its placeholder is a page like any
// other), a blank page and a text page of another size: one picture each,
// named by its page number, of the TIFF page's size, whole by the time its
// progress line is out.
void TestDjVuConvertPictures::writesEachPagesPicture()
{
    QTemporaryDir dir;
    const QList<FixturePage> pages { FixturePage {}, FixturePage { PageKind::Colour, 400, 300, 150 }, FixturePage {},
        FixturePage { PageKind::Blank, 500, 700, 300 }, FixturePage { PageKind::Bitonal, 900, 500, 300 } };
    const QString djvu = makeMultiPageDjVu(dir.path(), pages, QStringLiteral("book"));
    QVERIFY(!djvu.isEmpty());
    // The second bitonal page is page 3, because page 2 is the colour one; damaging it is what
    // makes each run below end with exit code 3.
    QVERIFY(damageBitonalPage(djvu, 2));
    const QString pngFolder = dir.path() + QStringLiteral("/run/pictures");
    const QString gifFolder = dir.path() + QStringLiteral("/run/gif pictures");
    const QString epub = dir.path() + QStringLiteral("/book.epub");

    const Run pngRun = runConvert(djvu,
        { QStringLiteral("/convert=") + dir.path() + QStringLiteral("/png.tif"),
            QStringLiteral("/pictures=") + pngFolder });
    const Run gifRun = runConvert(djvu,
        { QStringLiteral("/gif"), QStringLiteral("/pictures=") + gifFolder,
            QStringLiteral("/convert=") + dir.path() + QStringLiteral("/gif.tif") });
    const Run epubRun = runConvert(djvu, { QStringLiteral("/epub=") + epub });

    // All three runs must print the same lines: one progress line per page, with page 3's damage
    // report just before its own progress line.
    QByteArray expectedOutput;
    for (int page = 1; page <= pages.size(); ++page) {
        if (page == 3)
            expectedOutput += "damaged page 3: page 3 is damaged\n";
        expectedOutput += QStringLiteral("page %1 of %2\n").arg(page).arg(pages.size()).toUtf8();
    }
    for (const Run &run : { pngRun, gifRun, epubRun }) {
        QVERIFY2(run.exitCode == 3, run.errors.constData());
        QCOMPARE(run.output, expectedOutput);
    }
    QCOMPARE(filesIn(pngFolder), QStringList({ "1.png", "2.jpg", "3.png", "4.png", "5.png" }));
    QCOMPARE(filesIn(gifFolder), QStringList({ "1.gif", "2.jpg", "3.gif", "4.gif", "5.gif" }));
    QFile book(epub);
    QVERIFY(book.open(QIODevice::ReadOnly));
    const ZipArchive archive(book.readAll());

    for (const QString &kind : { QStringLiteral("png"), QStringLiteral("gif") }) {
        const QString folder = kind == QLatin1String("png") ? pngFolder : gifFolder;
        const QList<StoredTiffPage> tiffPages
            = readStoredTiffPages(dir.path() + QLatin1Char('/') + kind + QStringLiteral(".tif"));
        QCOMPARE(tiffPages.size(), pages.size());
        for (int i = 0; i < tiffPages.size(); ++i) {
            const QString where = QStringLiteral("%1 page %2").arg(kind).arg(i + 1);
            QVERIFY2(tiffPages[i].compression == COMPRESSION_JPEG,
                qPrintable(where + QStringLiteral(": TIFF page is no JPEG")));
            // Only page 2 (index 1), the colour page, is a JPEG; every other page carries the
            // run's own extension.
            const QString name = QString::number(i + 1) + (i == 1 ? QStringLiteral(".jpg") : QLatin1Char('.') + kind);
            const QString picture = folder + QLatin1Char('/') + name;
            QCOMPARE(QImageReader(picture).size(), tiffPages[i].size);
            // The EPUB names its images by page number padded to four digits, so page 2 becomes
            // EPUB/images/0002.jpg and page 5 EPUB/images/0005.png.
            const QString epubName = QStringLiteral("EPUB/images/%1").arg(i + 1, 4, 10, QLatin1Char('0'))
                + (i == 1 ? QStringLiteral(".jpg") : QStringLiteral(".png"));
            QVERIFY2(archive.contains(epubName), qPrintable(epubName));
            if (i == 1) {
                QVERIFY2(readAll(picture) == tiffPages[i].strip,
                    qPrintable(where + QStringLiteral(": not the TIFF's JPEG")));
            } else if (kind == QLatin1String("png")) {
                QVERIFY2(readAll(picture) == archive.read(epubName),
                    qPrintable(where + QStringLiteral(": not the EPUB's PNG")));
            } else {
                // A GIF cannot be byte-equal to the EPUB's PNG, so only the grey level of each
                // pixel is compared.
                QVERIFY2(greyValues(QImage(picture)) == greyValues(QImage::fromData(archive.read(epubName))),
                    qPrintable(where + QStringLiteral(": not the levels of the EPUB's PNG")));
            }
        }
    }
    // The program created the run folder and both picture folders itself; nothing else may be left
    // in it.
    QCOMPARE(QDir(dir.path() + QStringLiteral("/run")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList({ "gif pictures", "pictures" }));
}

void TestDjVuConvertPictures::failsWithoutLeavingPictures_data()
{
    QTest::addColumn<QString>("broken");

    // A plain file takes the folder's path, so the folder cannot be created. In the second row, a
    // directory named 3.gif blocks page 3's picture after pages 1 and 2 were written; in the
    // third, all three pages are broken.
    QTest::newRow("the folder's name is a file's") << "folderisfile";
    QTest::newRow("page 3's name is a folder's") << "pagename";
    QTest::newRow("no page decodes") << "brokenpages";
}

// Exit code 1, one line on standard error, and neither the TIFF nor a
// picture left behind; a folder made for the pictures goes again.
void TestDjVuConvertPictures::failsWithoutLeavingPictures()
{
    QFETCH(QString, broken);
    QTemporaryDir dir;
    const QString pictures = dir.path() + QStringLiteral("/pictures");
    const QString source = broken == QLatin1String("brokenpages")
        ? makeDjVuWithBrokenPages(dir.path(), 3, { 1, 2, 3 }, QStringLiteral("source"))
        : makeMultiPageDjVu(dir.path(),
            { FixturePage {}, FixturePage { PageKind::Colour, 400, 300, 150 }, FixturePage {} },
            QStringLiteral("source"));
    QVERIFY(!source.isEmpty());
    if (broken == QLatin1String("folderisfile")) {
        QFile file(pictures);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (broken == QLatin1String("pagename")) {
        QVERIFY(QDir().mkpath(pictures + QStringLiteral("/3.gif")));
    }
    // Taken after the test's own setup, so only what the run adds shows up: the TIFF, or a
    // pictures folder it created and did not remove.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Run run = runConvert(source,
        { QStringLiteral("/convert=") + dir.path() + QStringLiteral("/out.tif"),
            QStringLiteral("/pictures=") + pictures, QStringLiteral("/gif") });

    QCOMPARE(run.exitCode, 1);
    // Exactly one newline in standard error: a single message, prefixed with the program's name.
    QVERIFY2(run.errors.startsWith("DjVuConvert: ") && run.errors.count('\n') == 1, run.errors.constData());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (broken == QLatin1String("pagename")) {
        QVERIFY2(run.errors.contains("3.gif"), run.errors.constData());
        // The folder made by the test stays, but the pictures of pages 1 and 2 are gone again, and
        // only the two progress lines before the failure were printed.
        QCOMPARE(QDir(pictures).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "3.gif" });
        QCOMPARE(run.output, QByteArray("page 1 of 3\npage 2 of 3\n"));
    }
}

QTEST_GUILESS_MAIN(TestDjVuConvertPictures)
#include "test_djvuconvertpictures.moc"

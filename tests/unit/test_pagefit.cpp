// DjVuConvert's /fit and /trim: pages fitted to a reader's screen and cut to
// their content, on scanned-looking pages drawn here.

#include "support/djvufixtures.h"
#include "support/requiredtools.h"
#include "support/scanpages.h"
#include "support/tiffpages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ScanPages;

Q_DECLARE_METATYPE(ScanPages::ScanLayout)

namespace {

const QString kToolsetDir = QStringLiteral(QUARVEL_TOOLSET_DIR);
const QSize kScreen(1072, 1448);
const QString kFit = QStringLiteral("/fit=1072x1448");
const QString kTrim = QStringLiteral("/trim");

struct GreyImage {
    QSize size;
    QByteArray grey; // one byte a pixel, rows top to bottom

    uchar at(int x, int y) const { return uchar(grey[qsizetype(y) * size.width() + x]); }
};

// The converted pages in grey, each pixel the mean of its three colours.
QList<GreyImage> readGreyTiffPages(const QString &path)
{
    QList<GreyImage> pages;
    for (const TiffPage &page : readTiffPages(path)) {
        GreyImage image { page.size, {} };
        image.grey.reserve(page.rgb.size() / 3);
        for (qsizetype i = 0; i + 2 < page.rgb.size(); i += 3)
            image.grey.append(char((uchar(page.rgb[i]) + uchar(page.rgb[i + 1]) + uchar(page.rgb[i + 2])) / 3));
        pages << image;
    }
    return pages;
}

struct Run {
    int exitCode = -1;
    QByteArray errors;
};

Run runConvert(const QString &source, const QString &target, const QStringList &options)
{
    QProcess process;
    process.start(kToolsetDir + QStringLiteral("/DjVuConvert.exe"),
        QStringList { source, QStringLiteral("/silent"), QStringLiteral("/convert=") + target } + options);
    process.waitForFinished(120000);
    const bool exited = process.exitStatus() == QProcess::NormalExit;
    return { exited ? process.exitCode() : -1, process.readAllStandardError() };
}

// Converts the pages and reads the TIFF back; empty on any failure.
QList<GreyImage> convertPages(const QString &djvu, const QStringList &options)
{
    const QString tiff = QFileInfo(djvu).path() + QStringLiteral("/out.tif");
    QFile::remove(tiff);
    const Run run = runConvert(djvu, tiff, options);
    if (run.exitCode != 0) {
        qWarning() << "DjVuConvert" << options << "failed:" << run.errors;
        return {};
    }
    return readGreyTiffPages(tiff);
}

QRect darkBounds(const GreyImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.size.height(); ++y) {
        for (int x = 0; x < image.size.width(); ++x) {
            if (image.at(x, y) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// A trimmed page image held against the page as drawn. The image shows the
// drawn ink (text and page number) scaled and shifted; its dark pixels give
// both, so the kept part of the page can be drawn back onto the page and the
// ink, specks and shadow inside it counted.
struct Trimmed {
    double scale = 0; // image pixels per page pixel, across
    double scaleDown = 0; // the same, measured down the page
    QRect crop; // the part of the page the image shows, in page pixels
    QMargins margins; // image pixels between the ink and the image's edges
    int inkInside = 0;
    int inkTotal = 0;
    int specksInside = 0;
    int bandInside = 0;
    double fillBefore = 0; // text width against the page's width
    double fillAfter = 0; // text width against the image's width
};

Trimmed holdAgainst(const ScanPage &page, const GreyImage &image)
{
    Trimmed trimmed;
    const QRect dark = darkBounds(image);
    if (dark.isEmpty())
        return trimmed;
    trimmed.scale = double(dark.width()) / page.ink.width();
    trimmed.scaleDown = double(dark.height()) / page.ink.height();
    const double left = page.ink.left() - dark.left() / trimmed.scale;
    const double top = page.ink.top() - dark.top() / trimmed.scale;
    trimmed.crop = QRectF(left, top, image.size.width() / trimmed.scale, image.size.height() / trimmed.scale).toRect();
    trimmed.margins = QMargins(
        dark.left(), dark.top(), image.size.width() - 1 - dark.right(), image.size.height() - 1 - dark.bottom());
    const QRect whole(QPoint(0, 0), page.size);
    trimmed.inkInside = page.count(Drawn::Ink, trimmed.crop);
    trimmed.inkTotal = page.count(Drawn::Ink, whole);
    trimmed.specksInside = page.count(Drawn::Speck, trimmed.crop);
    trimmed.bandInside = page.count(Drawn::Band, trimmed.crop);
    trimmed.fillBefore = double(page.text.width()) / page.size.width();
    trimmed.fillAfter = page.text.width() * trimmed.scale / image.size.width();
    return trimmed;
}

// What every trimmed page must show: all the ink and nothing of the noise,
// undistorted, with the same margin (2 % of the page's smaller side) all
// round, the text at least 92 % of the image's width.
void verifyTrimmed(const ScanPage &page, const GreyImage &image)
{
    const Trimmed trimmed = holdAgainst(page, image);
    qInfo("page %dx%d, image %dx%d: text fills %.1f%% of the width before trimming, %.1f%% after; "
          "ink kept %d of %d pixels, specks kept %d pixels, shadow kept %d pixels",
        page.size.width(), page.size.height(), image.size.width(), image.size.height(), trimmed.fillBefore * 100,
        trimmed.fillAfter * 100, trimmed.inkInside, trimmed.inkTotal, trimmed.specksInside, trimmed.bandInside);
    QVERIFY2(trimmed.scale > 0, "the image shows no ink");
    // Both directions scale alike only if the image shows exactly the ink:
    // a lost page number or text line, or a kept shadow, breaks this.
    QVERIFY2(qAbs(trimmed.scaleDown / trimmed.scale - 1) < 0.015,
        qPrintable(QStringLiteral("scaled %1 across, %2 down").arg(trimmed.scale).arg(trimmed.scaleDown)));
    QCOMPARE(trimmed.inkInside, trimmed.inkTotal);
    QCOMPARE(trimmed.bandInside, 0);
    QCOMPARE(trimmed.specksInside, 0);
    QVERIFY2(trimmed.fillAfter >= 0.92, qPrintable(QString::number(trimmed.fillAfter)));
    const double margin = 0.02 * qMin(page.size.width(), page.size.height()) * trimmed.scale;
    for (const int side :
        { trimmed.margins.left(), trimmed.margins.top(), trimmed.margins.right(), trimmed.margins.bottom() }) {
        QVERIFY2(side >= margin * 0.75 - 1 && side <= margin * 1.4 + 2,
            qPrintable(QStringLiteral("margin %1, expected about %2").arg(side).arg(margin)));
    }
}

ScanLayout landscape(bool bitonal)
{
    ScanLayout layout;
    layout.size = QSize(2200, 1700);
    layout.bitonal = bitonal;
    layout.textBlock = QRect(320, 240, 1500, 1100);
    return layout;
}

ScanLayout smallPage()
{
    ScanLayout layout;
    layout.size = QSize(600, 800);
    layout.textBlock = QRect(90, 100, 380, 520);
    layout.specks = false; // a 4-pixel dot is no speck on so small a page
    return layout;
}

} // namespace

class TestPageFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void trimsToTheContent_data();
    void trimsToTheContent();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void keepsPagesWithoutMarginsWhole_data();
    void keepsPagesWithoutMarginsWhole();
    void whitensTheGreyPaper();
    void rejectsMalformedOptions_data();
    void rejectsMalformedOptions();
};

void TestPageFit::initTestCase()
{
    QUARVEL_SKIP_WITHOUT_TOOL(DjVuFixtures::djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    QVERIFY(QFile::exists(kToolsetDir + QStringLiteral("/DjVuConvert.exe")));
}

// The specks (4 x 4 dots well away from the text) and the shadow bands are
// the scan's noise, not the print's: they must be gone, everything drawn as
// ink must stay.
void TestPageFit::trimsToTheContent_data()
{
    QTest::addColumn<ScanLayout>("layout");
    QTest::addColumn<QStringList>("options");

    ScanLayout layout;
    QTest::newRow("bitonal, shadow on the left") << layout << QStringList { kTrim };
    layout.bitonal = false;
    layout.bands = RightBand | TopBand;
    QTest::newRow("grey, shadows right and top") << layout << QStringList { kTrim };
    layout.bitonal = true;
    layout.bands = TopBand | BottomBand;
    QTest::newRow("bitonal, shadows top and bottom, on a screen") << layout << QStringList { kTrim, kFit };
    layout.bitonal = false;
    layout.bands = LeftBand | BottomBand;
    QTest::newRow("grey, shadows left and bottom, on a screen") << layout << QStringList { kFit, kTrim };
    layout.bands = NoBand;
    QTest::newRow("grey, no shadow") << layout << QStringList { kTrim };
    // The left edge a third darker than the right: paper that dark is ink
    // to a search that takes the paper for one grey.
    layout.falloff = 33;
    layout.bands = LeftBand;
    QTest::newRow("grey, lit unevenly, shadow on the left") << layout << QStringList { kTrim, kFit };
}

void TestPageFit::trimsToTheContent()
{
    QFETCH(ScanLayout, layout);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const ScanPage page = drawScanPage(layout);
    const QString djvu = makeScanDjVu(dir.path(), { page });
    QVERIFY(!djvu.isEmpty());

    const QList<GreyImage> images = convertPages(djvu, options);

    QCOMPARE(images.size(), 1);
    if (options.contains(kFit)) {
        QVERIFY(images[0].size.width() <= kScreen.width());
        QVERIFY(images[0].size.height() <= kScreen.height());
    }
    verifyTrimmed(page, images[0]);
}

// Every page fits the screen whole and upright, keeping its proportions; a
// landscape page is not turned, only made smaller; nothing is enlarged.
void TestPageFit::fitsTheScreen_data()
{
    QTest::addColumn<ScanLayout>("layout");
    QTest::addColumn<bool>("trim");

    const ScanLayout portrait;
    QTest::newRow("portrait") << portrait << false;
    QTest::newRow("portrait, trimmed") << portrait << true;
    QTest::newRow("landscape") << landscape(true) << false;
    QTest::newRow("landscape, trimmed") << landscape(true) << true;
    QTest::newRow("landscape grey scan") << landscape(false) << false;
    QTest::newRow("landscape grey scan, trimmed") << landscape(false) << true;
    QTest::newRow("smaller than the screen") << smallPage() << false;
    QTest::newRow("smaller than the screen, trimmed") << smallPage() << true;
}

void TestPageFit::fitsTheScreen()
{
    QFETCH(ScanLayout, layout);
    QFETCH(bool, trim);
    QTemporaryDir dir;
    const ScanPage page = drawScanPage(layout);
    const QString djvu = makeScanDjVu(dir.path(), { page });
    QVERIFY(!djvu.isEmpty());

    const QList<GreyImage> images = convertPages(djvu, trim ? QStringList { kFit, kTrim } : QStringList { kFit });

    QCOMPARE(images.size(), 1);
    const QSize size = images[0].size;
    const QSize pageSize = page.size;
    qInfo("page %dx%d became %dx%d", pageSize.width(), pageSize.height(), size.width(), size.height());
    QVERIFY(size.width() <= kScreen.width() && size.height() <= kScreen.height());
    const bool smaller = pageSize.width() <= kScreen.width() && pageSize.height() <= kScreen.height();
    if (trim) {
        verifyTrimmed(page, images[0]);
        const double scale = holdAgainst(page, images[0]).scale;
        if (smaller)
            QVERIFY2(qAbs(scale - 1) < 0.01, qPrintable(QString::number(scale)));
        QCOMPARE(size.width() > size.height(), pageSize.width() > pageSize.height());
        return;
    }
    if (smaller) {
        QCOMPARE(size, pageSize);
    } else {
        // It fills the screen one way, and keeps the page's proportions to
        // within the rounding of one pixel.
        QVERIFY(size.width() == kScreen.width() || size.height() == kScreen.height());
        QVERIFY(qAbs(qint64(size.width()) * pageSize.height() - qint64(size.height()) * pageSize.width())
            <= qMax(pageSize.width(), pageSize.height()));
    }
    // Whole and upright: the same picture as DjVuLibre's at that size; a
    // grey scan with its paper whitened, so its print in the same places.
    const QByteArray reference = DjVuFixtures::renderGreyWithDdjvu(djvu, 1, size.width(), size.height());
    QCOMPARE(reference.size(), images[0].grey.size());
    double difference = 0;
    for (qsizetype i = 0; i < reference.size(); ++i) {
        const int ours = uchar(images[0].grey[i]);
        const int theirs = uchar(reference[i]);
        difference += layout.bitonal ? qAbs(ours - theirs) : (ours < 128) != (theirs < 128) ? 255 : 0;
    }
    difference /= double(reference.size());
    QVERIFY2(difference < 6.0, qPrintable(QString::number(difference)));
}

// Pages with nothing to take away come out as they would untrimmed: a blank
// page, one with specks only, and a picture that runs off the page.
void TestPageFit::keepsPagesWithoutMarginsWhole_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("blank page") << "blank";
    QTest::newRow("specks only") << "specks";
    QTest::newRow("colour plate to the edges") << "plate";
    QTest::newRow("grey gradient to the edges") << "gradient";
    QTest::newRow("grey, lit unevenly, a page number alone") << "page number";
    QTest::newRow("grey, a smudge and a shadow along part of the edge") << "smudge";
}

void TestPageFit::keepsPagesWithoutMarginsWhole()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString djvu;
    if (kind == QLatin1String("plate")) {
        djvu = DjVuFixtures::makeColourDjVu(dir.path(), 1);
    } else {
        ScanLayout layout;
        layout.size = QSize(900, 1200);
        layout.bands = NoBand;
        layout.specks = kind == QLatin1String("specks");
        layout.bitonal = kind == QLatin1String("blank") || kind == QLatin1String("specks");
        layout.pageNumber = kind == QLatin1String("page number");
        layout.textBlock = layout.pageNumber ? QRect(200, 900, 500, 0) : QRect();
        layout.falloff = 33;
        ScanPage page = drawScanPage(layout);
        if (kind == QLatin1String("smudge")) {
            for (int y = 0; y < page.size.height(); ++y) {
                for (int x = 0; x < page.size.width(); ++x) {
                    const bool smudge = x >= 500 && x < 640 && y >= 400 && y < 440;
                    const bool shadow = x < 50 && y >= 300 && y < 900;
                    if (smudge || shadow)
                        page.grey[qsizetype(y) * page.size.width() + x] = char(smudge ? 120 : 40);
                }
            }
        }
        if (kind == QLatin1String("gradient")) {
            // Dark at the top to light at the bottom, where it ends in a
            // stripe of one grey: the page's most common colour, and still
            // part of the picture.
            for (int y = 0; y < page.size.height(); ++y) {
                const char level = char(qMin(200, 40 + y * 200 / page.size.height()));
                for (int x = 0; x < page.size.width(); ++x)
                    page.grey[qsizetype(y) * page.size.width() + x] = level;
            }
        }
        djvu = makeScanDjVu(dir.path(), { page });
    }
    QVERIFY(!djvu.isEmpty());

    const QList<GreyImage> untrimmed = convertPages(djvu, {});
    const QList<GreyImage> trimmed = convertPages(djvu, { kTrim });

    QCOMPARE(untrimmed.size(), 1);
    QCOMPARE(trimmed.size(), 1);
    QCOMPARE(trimmed[0].size, untrimmed[0].size);
}

// A grey scan of yellowed paper under uneven light: the paper comes out
// white wherever it is, the print black and where it was.
void TestPageFit::whitensTheGreyPaper()
{
    ScanLayout layout;
    layout.bitonal = false;
    layout.bands = NoBand;
    layout.specks = false;
    layout.falloff = 33;
    QTemporaryDir dir;
    const ScanPage page = drawScanPage(layout);
    const QString djvu = makeScanDjVu(dir.path(), { page });
    QVERIFY(!djvu.isEmpty());
    const QString pictures = dir.path() + QStringLiteral("/pictures");

    QCOMPARE(
        runConvert(djvu, dir.path() + QStringLiteral("/out.tif"), { kFit, QStringLiteral("/pictures=") + pictures })
            .exitCode,
        0);

    const QImage picture = QImage(pictures + QStringLiteral("/1.png")).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!picture.isNull());
    const double scale = double(picture.width()) / page.size.width();
    const QRect paperAround = page.ink.adjusted(-8, -8, 8, 8);
    const auto source = [&](int x, int y) { return QPoint(int((x + 0.5) / scale), int((y + 0.5) / scale)); };
    int paper = 0;
    int white = 0;
    int inkCore = 0;
    int black = 0;
    QRect dark;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *line = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            const QPoint at = source(x, y);
            if (!paperAround.contains(at)) {
                ++paper;
                white += line[x] == 255 ? 1 : 0;
            }
            bool core = QRect(QPoint(1, 1), page.size - QSize(2, 2)).contains(at);
            for (const QPoint &step : { QPoint(0, 0), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1) })
                core = core && page.at(at.x() + step.x(), at.y() + step.y()) == Drawn::Ink;
            if (core) {
                ++inkCore;
                black += line[x] < 64 ? 1 : 0;
            }
            if (line[x] < 128)
                dark |= QRect(x, y, 1, 1);
        }
    }
    qInfo("paper white: %d of %d; ink core black: %d of %d", white, paper, black, inkCore);
    QVERIFY(white >= paper * 0.99);
    QVERIFY(black >= inkCore * 0.95);
    const QRect expected(QPoint(int(page.ink.left() * scale), int(page.ink.top() * scale)),
        QPoint(int(page.ink.right() * scale), int(page.ink.bottom() * scale)));
    for (const int difference : { dark.left() - expected.left(), dark.top() - expected.top(),
             dark.right() - expected.right(), dark.bottom() - expected.bottom() })
        QVERIFY2(qAbs(difference) <= 2,
            qPrintable(
                QStringLiteral("dark %1,%2 %3x%4").arg(dark.x()).arg(dark.y()).arg(dark.width()).arg(dark.height())));
}

void TestPageFit::rejectsMalformedOptions_data()
{
    QTest::addColumn<QString>("option");

    for (const char *option : { "/fit=", "/fit", "/fit=1072", "/fit=1072x", "/fit=x1448", "/fit=0x1448", "/fit=1072x0",
             "/fit=-1072x1448", "/fit=+1072x1448", "/fit=1072X1448", "/fit=1072x1448x2", "/fit= 1072x1448",
             "/fit=1072x1448px", "/fit=1072*1448", "/fit=99999x1448", "/fit=1072.5x1448", "/trim=yes", "/TRIM" })
        QTest::newRow(option) << QString::fromLatin1(option);
}

// A bad screen size is a mistake in the caller, not a reason to convert at
// some other size: exit code 2, the usage line, and no TIFF.
void TestPageFit::rejectsMalformedOptions()
{
    QFETCH(QString, option);
    QTemporaryDir dir;
    const QString djvu = DjVuFixtures::makeBitonalDjVu(dir.path(), 1);
    QVERIFY(!djvu.isEmpty());
    const QString tiff = dir.path() + QStringLiteral("/out.tif");

    const Run run = runConvert(djvu, tiff, { option, kTrim });

    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.startsWith("usage: DjVuConvert.exe"), run.errors.constData());
    QVERIFY(run.errors.contains("/fit=WIDTHxHEIGHT"));
    QVERIFY(!QFile::exists(tiff));
}

QTEST_GUILESS_MAIN(TestPageFit)
#include "test_pagefit.moc"

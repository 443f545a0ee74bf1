// How much of a trimmed page the text takes: draws a book of scanned pages
// (tests/support/scanpages.h: text blocks of several sizes and places, page
// numbers, running heads, scanner shadows, dust in the margins, a few nearly
// blank pages), runs two DjVuConvert builds on it with /trim, and reports for
// each the text block's share of the trimmed page's width, and how many of
// the nearly blank pages were kept whole.
//
// trimbench BEFORE/DjVuConvert.exe AFTER/DjVuConvert.exe [WORK-FOLDER]

#include "support/lcg.h"
#include "support/scanpages.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>

using namespace ScanPages;

namespace {

// Pages of 1600 x 2100 at 300 dpi: trimmed or not, they fit the converter's
// 1650 x 2200 box unscaled, so a page's width in the TIFF is the width kept.
QList<ScanPage> drawBook(QList<bool> *nearlyBlank)
{
    QList<ScanPage> pages;
    Lcg random(2026);
    for (int i = 0; i < 24; ++i) {
        ScanLayout layout;
        layout.size = QSize(1600, 2100);
        const int width = 850 + random.next(300);
        const int height = 1200 + random.next(400);
        layout.textBlock = QRect(180 + random.next(1600 - width - 360), 220 + random.next(200), width, height);
        layout.bitonal = i % 3 != 2;
        layout.bands = i % 4 == 0 ? LeftBand : i % 4 == 1 ? RightBand | BottomBand : NoBand;
        layout.specks = true;
        layout.dust = 10 + random.next(50);
        layout.runningHead = i % 2 == 0;
        const bool blank = i % 8 == 7;
        if (blank) {
            layout.textBlock.setHeight(0); // the page number and the dust alone
            layout.runningHead = false;
        }
        nearlyBlank->append(blank);
        pages << drawScanPage(layout);
    }
    return pages;
}

QList<int> tiffWidths(const QString &path)
{
    QList<int> widths;
    TIFFSetWarningHandler(nullptr);
    TIFF *tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tiff)
        return widths;
    do {
        uint32_t width = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        widths << int(width);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return widths;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: trimbench BEFORE/DjVuConvert.exe AFTER/DjVuConvert.exe [WORK-FOLDER]\n");
        return 2;
    }
    QTemporaryDir work(arguments.size() > 3 ? arguments[3] + QStringLiteral("/trimbench-XXXXXX")
                                            : QDir::tempPath() + QStringLiteral("/trimbench-XXXXXX"));
    QList<bool> nearlyBlank;
    const QList<ScanPage> pages = drawBook(&nearlyBlank);
    const QString book = makeScanDjVu(work.path(), pages, QStringLiteral("book"));
    if (book.isEmpty())
        return 1;
    std::printf("| build | median share of the width | lowest | highest | nearly blank pages kept whole |\n");
    std::printf("|---|---|---|---|---|\n");
    QList<double> untrimmed;
    for (int i = 0; i < pages.size(); ++i) {
        if (!nearlyBlank[i])
            untrimmed << double(pages[i].text.width()) / pages[i].size.width();
    }
    std::printf("| untrimmed | %.3f | %.3f | %.3f | |\n", median(untrimmed),
        *std::min_element(untrimmed.begin(), untrimmed.end()), *std::max_element(untrimmed.begin(), untrimmed.end()));
    for (int build = 1; build <= 2; ++build) {
        const QString tiff = work.path() + QStringLiteral("/trimmed%1.tif").arg(build);
        QProcess convert;
        convert.setStandardOutputFile(QProcess::nullDevice());
        convert.start(arguments[build],
            { book, QStringLiteral("/silent"), QStringLiteral("/convert=") + tiff, QStringLiteral("/trim") });
        if (!convert.waitForFinished(600000) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0)
            return 1;
        const QList<int> widths = tiffWidths(tiff);
        if (widths.size() != pages.size())
            return 1;
        QList<double> shares;
        int keptWhole = 0;
        int blanks = 0;
        for (int i = 0; i < pages.size(); ++i) {
            if (nearlyBlank[i]) {
                ++blanks;
                keptWhole += widths[i] == pages[i].size.width() ? 1 : 0;
            } else {
                shares << double(pages[i].text.width()) / widths[i];
            }
        }
        std::printf("| %s | %.3f | %.3f | %.3f | %d of %d |\n", build == 1 ? "before" : "after", median(shares),
            *std::min_element(shares.begin(), shares.end()), *std::max_element(shares.begin(), shares.end()), keptWhole,
            blanks);
    }
    return 0;
}

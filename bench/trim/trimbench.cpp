// How much of a trimmed page the print takes, and whether any print was cut
// away: draws a book of scanned pages in four kinds (tests/support/
// scanpages.h): clean, dusty, dark-edged (scanner shadows along whole or
// part of an edge, punched holes, uneven light) and sparse (title pages
// with headings beside the body, a short last page with its page number at
// the foot, a short poem, nearly blank pages), runs two DjVuConvert builds
// on it with /trim, finds where each trimmed page lies on its source page,
// and reports for each kind the print's share of the trimmed page's width,
// the print of the source left outside the crop, and how many of the nearly
// blank pages were kept whole.
//
// trimbench BEFORE/DjVuConvert.exe AFTER/DjVuConvert.exe [WORK-FOLDER]

#include "support/lcg.h"
#include "support/scanpages.h"
#include "support/tiffpages.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

using namespace ScanPages;

namespace {

enum Kind { Clean, Dusty, DarkEdged, Sparse, KindCount };
const char *const kKindNames[] = { "clean", "dusty", "dark-edged", "sparse" };

struct BookPage {
    ScanPage page;
    Kind kind = Clean;
    bool nearlyBlank = false;
    QRect print; // everything drawn as ink
};

QRect inkBounds(const ScanPage &page)
{
    int left = page.size.width(), top = page.size.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.size.height(); ++y) {
        for (int x = 0; x < page.size.width(); ++x) {
            if (page.at(x, y) == Drawn::Ink) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

ScanLayout randomLayout(Lcg &random, int i)
{
    ScanLayout layout;
    layout.size = QSize(1600, 2100);
    const int width = 850 + random.next(300);
    const int height = 1200 + random.next(400);
    layout.textBlock = QRect(180 + random.next(1600 - width - 360), 220 + random.next(200), width, height);
    layout.bitonal = i % 3 != 2;
    layout.runningHead = i % 2 == 0;
    layout.bands = NoBand;
    layout.specks = false;
    return layout;
}

BookPage sparsePage(int i, Lcg &random)
{
    ScanLayout layout = randomLayout(random, i);
    layout.runningHead = false;
    layout.dust = 10 + random.next(30);
    BookPage book { {}, Sparse, false, {} };
    switch (i % 6) {
    case 0: // a title page: the heading runs past the body on the right
    case 1: // the heading stands beside the body, level with its first line
        layout.textBlock = QRect(600, 900, 500, 600);
        break;
    case 2: // a short last page, its page number at the foot
        layout.textBlock.setHeight(150);
        layout.pageNumber = false;
        break;
    case 3: // a short poem
        layout.textBlock = QRect(620, 800, 420, 320);
        break;
    case 4: // a page number and dust alone
        layout.textBlock.setHeight(0);
        book.nearlyBlank = true;
        break;
    case 5: // a smudge alone on a grey scan under uneven light
        layout.textBlock = QRect();
        layout.pageNumber = false;
        layout.bitonal = false;
        layout.falloff = 30;
        book.nearlyBlank = true;
        break;
    }
    book.page = drawScanPage(layout);
    if (i % 6 == 0)
        paintHeading(book.page, 720, 760, { 3, 2, 4, 1, 3, 4, 2, 3 });
    else if (i % 6 == 1)
        paintHeading(book.page, 380, 904, { 3, 2, 4 });
    else if (i % 6 == 2)
        paintWord(book.page, 780, 1960, 3);
    else if (i % 6 == 5)
        paint(book.page, QRect(900, 700, 150, 40), 110, Drawn::Speck);
    return book;
}

QList<BookPage> drawBook()
{
    QList<BookPage> pages;
    Lcg random(2026);
    for (int i = 0; i < 24; ++i) {
        const Kind kind = Kind(i / 6);
        if (kind == Sparse) {
            pages << sparsePage(i, random);
            continue;
        }
        ScanLayout layout = randomLayout(random, i);
        if (kind == Dusty) {
            layout.specks = true;
            layout.dust = 10 + random.next(50);
        } else if (kind == DarkEdged) {
            layout.bands = i % 3 == 0 ? LeftBand : i % 3 == 1 ? RightBand | BottomBand : NoBand;
            layout.falloff = layout.bitonal ? 0 : 30;
            layout.dust = 10;
        }
        BookPage book { drawScanPage(layout), kind, false, {} };
        if (kind == DarkEdged && i % 3 == 2) {
            // The book's edge along part of the left side, holes at the right.
            paint(book.page, QRect(0, 300, 50, 1100), 35, Drawn::Band);
            for (const int y : { 400, 1000, 1600 })
                paintHole(book.page, QPoint(1590, y), 36);
        }
        pages << book;
    }
    for (BookPage &book : pages)
        book.print = inkBounds(book.page);
    return pages;
}

// Dark pixels (below mid-grey) of a picture, one byte each.
QByteArray darkOf(const QByteArray &grey)
{
    QByteArray dark(grey.size(), '\0');
    for (qsizetype i = 0; i < grey.size(); ++i)
        dark[i] = uchar(grey[i]) < 128 ? 1 : 0;
    return dark;
}

// Where on the source page (dark pixels sourceDark, size) the trimmed page
// (outputDark, crop size) lies: the offset where the two disagree least,
// searched on blocks of 8 x 8 pixels first and then pixel by pixel around
// the best block.
QPoint placeCrop(const QByteArray &sourceDark, QSize size, const QByteArray &outputDark, QSize crop)
{
    if (crop == size)
        return {};
    constexpr int kBlock = 8;
    const auto blocks = [&](const QByteArray &dark, QSize of) {
        const int columns = (of.width() + kBlock - 1) / kBlock;
        QList<int> counts(qsizetype(columns) * ((of.height() + kBlock - 1) / kBlock), 0);
        for (int y = 0; y < of.height(); ++y) {
            for (int x = 0; x < of.width(); ++x)
                counts[qsizetype(y / kBlock) * columns + x / kBlock] += dark[qsizetype(y) * of.width() + x];
        }
        return counts;
    };
    const QList<int> source = blocks(sourceDark, size);
    const QList<int> output = blocks(outputDark, crop);
    const int sourceColumns = (size.width() + kBlock - 1) / kBlock;
    const int outputColumns = crop.width() / kBlock;
    const int outputRows = crop.height() / kBlock;
    const int outputStride = (crop.width() + kBlock - 1) / kBlock;
    QPoint best;
    int64_t bestScore = std::numeric_limits<int64_t>::max();
    for (int dy = 0; dy <= (size.height() - crop.height()) / kBlock; ++dy) {
        for (int dx = 0; dx <= (size.width() - crop.width()) / kBlock; ++dx) {
            int64_t score = 0;
            for (int y = 0; y < outputRows && score < bestScore; ++y) {
                for (int x = 0; x < outputColumns; ++x) {
                    const int64_t d
                        = source[qsizetype(y + dy) * sourceColumns + x + dx] - output[qsizetype(y) * outputStride + x];
                    score += d * d;
                }
            }
            if (score < bestScore)
                bestScore = score, best = QPoint(dx * kBlock, dy * kBlock);
        }
    }
    QPoint fine = best;
    int64_t fineScore = std::numeric_limits<int64_t>::max();
    for (int y0 = std::max(0, best.y() - kBlock); y0 <= std::min(size.height() - crop.height(), best.y() + kBlock);
         ++y0) {
        for (int x0 = std::max(0, best.x() - kBlock); x0 <= std::min(size.width() - crop.width(), best.x() + kBlock);
             ++x0) {
            int64_t score = 0;
            for (int y = 0; y < crop.height() && score < fineScore; y += 2) {
                const char *s = sourceDark.constData() + qsizetype(y + y0) * size.width() + x0;
                const char *o = outputDark.constData() + qsizetype(y) * crop.width();
                for (int x = 0; x < crop.width(); ++x)
                    score += s[x] != o[x] ? 1 : 0;
            }
            if (score < fineScore)
                fineScore = score, fine = QPoint(x0, y0);
        }
    }
    return fine;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct Tally {
    QList<double> shares;
    int lostInk = 0;
    int pagesLosingInk = 0;
    int blanks = 0;
    int blanksWhole = 0;
    double leastSide = 1;
};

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
    const QList<BookPage> pages = drawBook();
    QList<ScanPage> scans;
    for (const BookPage &book : pages)
        scans << book.page;
    const QString book = makeScanDjVu(work.path(), scans, QStringLiteral("book"));
    if (book.isEmpty())
        return 1;
    std::printf("| kind | build | median share of the width | lowest | print pixels outside the crop (pages) "
                "| nearly blank pages kept whole | smallest side kept |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    Tally untrimmed[KindCount];
    for (const BookPage &page : pages) {
        if (!page.nearlyBlank)
            untrimmed[page.kind].shares << double(page.print.width()) / page.page.size.width();
    }
    Tally tallies[2][KindCount];
    for (int build = 0; build < 2; ++build) {
        const QString tiff = work.path() + QStringLiteral("/trimmed%1.tif").arg(build);
        QProcess convert;
        convert.setStandardOutputFile(QProcess::nullDevice());
        convert.start(arguments[build + 1],
            { book, QStringLiteral("/silent"), QStringLiteral("/convert=") + tiff, QStringLiteral("/trim") });
        if (!convert.waitForFinished(600000) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0)
            return 1;
        const QList<TiffPage> trimmed = readTiffPages(tiff);
        if (trimmed.size() != pages.size())
            return 1;
        for (int i = 0; i < pages.size(); ++i) {
            const ScanPage &source = pages[i].page;
            const TiffPage &out = trimmed[i];
            QByteArray grey(qsizetype(out.size.width()) * out.size.height(), '\0');
            for (qsizetype p = 0; p < grey.size(); ++p)
                grey[p] = char((uchar(out.rgb[3 * p]) + uchar(out.rgb[3 * p + 1]) + uchar(out.rgb[3 * p + 2])) / 3);
            const QPoint at = placeCrop(darkOf(source.grey), source.size, darkOf(grey), out.size);
            const QRect crop(at, out.size);
            Tally &tally = tallies[build][pages[i].kind];
            const int lost
                = source.count(Drawn::Ink, QRect(QPoint(0, 0), source.size)) - source.count(Drawn::Ink, crop);
            tally.lostInk += lost;
            tally.pagesLosingInk += lost > 0 ? 1 : 0;
            tally.leastSide = std::min({ tally.leastSide, double(crop.width()) / source.size.width(),
                double(crop.height()) / source.size.height() });
            if (pages[i].nearlyBlank) {
                ++tally.blanks;
                tally.blanksWhole += out.size == source.size ? 1 : 0;
            } else {
                tally.shares << double(pages[i].print.width()) / crop.width();
            }
        }
    }
    for (int kind = 0; kind < KindCount; ++kind) {
        const QList<double> &shares = untrimmed[kind].shares;
        std::printf("| %s | untrimmed | %.3f | %.3f | | | |\n", kKindNames[kind], median(shares),
            *std::min_element(shares.begin(), shares.end()));
        for (int build = 0; build < 2; ++build) {
            const Tally &tally = tallies[build][kind];
            const QString blanks
                = tally.blanks ? QStringLiteral("%1 of %2").arg(tally.blanksWhole).arg(tally.blanks) : QString();
            std::printf("| %s | %s | %.3f | %.3f | %d (%d) | %s | %.2f |\n", kKindNames[kind],
                build == 0 ? "before" : "after", median(tally.shares),
                *std::min_element(tally.shares.begin(), tally.shares.end()), tally.lostInk, tally.pagesLosingInk,
                qPrintable(blanks), tally.leastSide);
        }
    }
    return 0;
}

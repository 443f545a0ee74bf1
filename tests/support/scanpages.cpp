/*
 * Draws test pages that look like scanned book pages and turns them into DjVu files. drawScanPage
 * starts from blank paper, adds grain on grey scans, then draws text, page number, running head,
 * specks, dust, lid bands and lighting falloff in that order, and ends by recording the ink and
 * text bounds. Every drawing step goes through fill, which writes a grey level and a Drawn kind
 * for each pixel, so tests can count pixels by what they were drawn as. The paint functions mark a
 * finished page in the same way. makeScanDjVu writes each page as PBM or PGM, encodes it with cjb2
 * or c44 and bundles the results with djvm.
 */
#include "support/scanpages.h"
#include "support/lcg.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace ScanPages {
namespace {

    constexpr int kUnit = 4; // stroke width in pixels: print of about 10 points at 300 dpi

    // Clips to the page first, so a rectangle running past an edge only marks the pixels inside,
    // and one wholly off the page draws nothing; pixel (x, y) is byte y * width + x in both grey
    // and drawn.
    void fill(ScanPage &page, const QRect &rect, uchar level, Drawn kind)
    {
        const QRect clipped = rect.intersected(QRect(QPoint(0, 0), page.size));
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            for (int x = clipped.left(); x <= clipped.right(); ++x) {
                const qsizetype at = qsizetype(y) * page.size.width() + x;
                page.grey[at] = char(level);
                page.drawn[at] = char(kind);
            }
        }
    }

    // Lines of "words" made of strokes, each line running to the block's
    // right edge like justified print.
    void drawText(ScanPage &page, const QRect &block, uchar ink, Lcg &random)
    {
        // Lines are 7 units (28 px) apart and 5 units (20 px) tall, and a line is drawn only if it
        // fits; a block 1400 high from 260 gets lines at 260, 288, … 1632, which is 50 lines.
        for (int y = block.top(); y + kUnit * 5 <= block.bottom() + 1; y += kUnit * 7) {
            int x = block.left();
            // A word starts only while two units remain, so the strokes stop short of the block's
            // right edge by less than 8 px.
            while (x + kUnit * 2 <= block.right() + 1) {
                const int letters = 2 + random.next(6);
                for (int letter = 0; letter < letters && x + kUnit * 2 <= block.right() + 1; ++letter) {
                    // Tall and short strokes both end at y + 20, the shared baseline, with the
                    // tall ones rising 8 px higher.
                    const int tall = random.next(3) == 0 ? kUnit * 5 : kUnit * 3;
                    fill(page, QRect(x, y + kUnit * 5 - tall, kUnit, tall), ink, Drawn::Ink);
                    // The crossbar, 8 px wide at y + 8, reaches past the stroke into the 8 px gap
                    // that comes before the next letter.
                    if (random.next(2))
                        fill(page, QRect(x, y + kUnit * 2, kUnit * 2, kUnit), ink, Drawn::Ink);
                    x += kUnit * 3;
                }
                // After a word's last letter the 12 px advance plus these 8 px leave 16 px of
                // paper after the stroke, twice the gap between letters.
                x += kUnit * 2;
            }
        }
    }

    // Three digits of seven segments each, centred below the block.
    void drawPageNumber(ScanPage &page, const QRect &block, uchar ink)
    {
        // Segments a to g of the digits 1, 2 and 7.
        const char *const digits[] = { "0110000", "1101101", "1110000" };
        // A digit is 20 px wide and 36 px tall.
        const int width = kUnit * 5;
        const int height = kUnit * 9;
        // Centres the three digits and their two 8 px gaps, 76 px in all: for the default block,
        // centre x 824 gives x = 786.
        int x = block.center().x() - (3 * width + 2 * kUnit * 2) / 2;
        const int y = block.bottom() + kUnit * 22;
        for (const char *segments : digits) {
            // Bars are listed in segment order a to g, matching the characters of each digits
            // string.
            const QRect bars[] = { { x, y, width, kUnit }, { x + width - kUnit, y, kUnit, height / 2 },
                { x + width - kUnit, y + height / 2, kUnit, height / 2 }, { x, y + height - kUnit, width, kUnit },
                { x, y + height / 2, kUnit, height / 2 }, { x, y, kUnit, height / 2 },
                { x, y + height / 2 - kUnit / 2, width, kUnit } };
            for (int s = 0; s < 7; ++s) {
                if (segments[s] == '1')
                    fill(page, bars[s], ink, Drawn::Ink);
            }
            x += width + kUnit * 2;
        }
    }

    void drawSpecks(ScanPage &page, uchar ink)
    {
        const QSize size = page.size;
        // For a 1700 x 2200 page the dots fall at (119, 132), (1581, 1100), (850, 2090) and (1496,
        // 176).
        const QPoint places[] = { { size.width() * 7 / 100, size.height() * 6 / 100 },
            { size.width() * 93 / 100, size.height() / 2 }, { size.width() / 2, size.height() * 95 / 100 },
            { size.width() * 88 / 100, size.height() * 8 / 100 } };
        for (const QPoint &place : places)
            fill(page, QRect(place, QSize(4, 4)), ink, Drawn::Speck);
    }

    // Blots of a few joined squares, placed by a generator of their own so
    // that the print stays the same with or without them.
    void drawDust(ScanPage &page, int count, const QRect &print, uchar ink)
    {
        const QSize size = page.size;
        // For a 1700 x 2200 page the keep-out margin is 212 px around the print.
        const int away = qMin(size.width(), size.height()) / 8;
        const QRect keepOut = print.adjusted(-away, -away, away, away);
        // The seed depends only on count and width, so the generator that draws the text is
        // untouched and the print is the same with or without dust.
        Lcg random(quint32(count * 7919 + size.width()));
        // Tries are capped at 100 per blot, so when the margins have no room the loop ends with
        // fewer blots instead of running forever.
        for (int placed = 0, tries = 0; placed < count && tries < count * 100; ++tries) {
            const int side = 3 + (random.next(4) == 0 ? random.next(18) : random.next(6));
            const QRect blot(random.next(size.width() - side), random.next(size.height() - side), side, side);
            if (blot.intersects(keepOut))
                continue;
            fill(page, blot, ink, Drawn::Speck);
            // The second square overlaps the first: with side 9 it is 6 x 6, offset by (4, 3).
            if (random.next(2))
                fill(page, blot.translated(side / 2, side / 3).adjusted(0, 0, -side / 3, -side / 3), ink, Drawn::Speck);
            ++placed;
        }
    }

    // The lid's shadow: 24 to 48 pixels deep, wavering along the edge; on a
    // grey scan a dark core that fades into the paper over a few pixels.
    void drawBand(ScanPage &page, BandEdge edge, uchar paper)
    {
        const bool vertical = edge == LeftBand || edge == RightBand;
        const int length = vertical ? page.size.height() : page.size.width();
        const int span = vertical ? page.size.width() : page.size.height();
        for (int position = 0; position < length; ++position) {
            // Depth swings 12 around 36 as the sine turns, so it stays within 24 to 48 px.
            const int depth = 36 + int(std::lround(12 * std::sin(position / 97.0)));
            const int fade = page.bitonal ? 0 : 8;
            for (int d = 0; d < depth + fade; ++d) {
                // In the fade the level climbs from 50 toward the paper: with paper 232 the first
                // fade pixel is 70 and the eighth 211.
                const int level
                    = d < depth ? (page.bitonal ? 0 : 50) : 50 + (paper - 50) * (d - depth + 1) / (fade + 1);
                // Left and top bands count d in from x or y = 0, right and bottom from the far
                // edge; position runs along the edge.
                const int x = edge == LeftBand ? d : edge == RightBand ? span - 1 - d : position;
                const int y = edge == TopBand ? d : edge == BottomBand ? span - 1 - d : position;
                // Ink is never covered, so text reaching into a band still counts as ink; specks
                // and dust under a band become Band.
                if (page.at(x, y) != Drawn::Ink)
                    fill(page, QRect(x, y, 1, 1), uchar(level), Drawn::Band);
            }
        }
    }

    // Expects within to lie on the page, since unlike count it does not clip; returns an empty
    // QRect when no pixel matches.
    QRect boundsOf(const ScanPage &page, Drawn kind, const QRect &within)
    {
        QRect bounds;
        for (int y = within.top(); y <= within.bottom(); ++y) {
            for (int x = within.left(); x <= within.right(); ++x) {
                if (page.at(x, y) == kind)
                    bounds |= QRect(x, y, 1, 1);
            }
        }
        return bounds;
    }

    // A tool that fails to start, runs past 120 seconds, crashes or exits non-zero yields false,
    // after its arguments and standard error go to the log.
    bool runTool(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted() || !process.waitForFinished(120000)
            || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning() << program << arguments << "failed:" << process.errorString() << process.readAllStandardError();
            return false;
        }
        return true;
    }

    bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    QByteArray header(const char *magic, const QSize &size)
    {
        // Yields "magic\nwidth height\n"; a P5 file needs the maximum value appended, as
        // makeScanDjVu does.
        return QByteArray(magic) + '\n' + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height())
            + '\n';
    }

    // PBM (P4): one bit a pixel, 1 is black, rows padded to whole bytes.
    QByteArray toPbm(const ScanPage &page)
    {
        QByteArray data = header("P4", page.size);
        const int width = page.size.width();
        // Rows are padded to whole bytes: a width of 1700 takes 213 bytes per row.
        const int rowBytes = (width + 7) / 8;
        for (int y = 0; y < page.size.height(); ++y) {
            QByteArray row(rowBytes, '\0');
            for (int x = 0; x < width; ++x) {
                // Any grey below 128 turns black; the leftmost pixel takes the high bit, so x = 10
                // sets 0x20 in byte 1.
                if (uchar(page.grey[qsizetype(y) * width + x]) < 128)
                    row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
            }
            data += row;
        }
        return data;
    }

} // namespace

int ScanPage::count(Drawn kind, const QRect &within) const
{
    const QRect clipped = within.intersected(QRect(QPoint(0, 0), size));
    int found = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            found += at(x, y) == kind ? 1 : 0;
    }
    return found;
}

ScanPage drawScanPage(const ScanLayout &layout)
{
    ScanPage page;
    page.size = layout.size;
    page.dpi = layout.dpi;
    page.bitonal = layout.bitonal;
    const qsizetype pixels = qsizetype(layout.size.width()) * layout.size.height();
    page.drawn = QByteArray(pixels, char(Drawn::Paper));
    // Bitonal pages use pure white and black; grey scans use 232 paper and 35 ink, so grain and
    // bands stay inside the range.
    const uchar paper = layout.bitonal ? 255 : 232;
    const uchar ink = layout.bitonal ? 0 : 35;
    page.grey = QByteArray(pixels, char(paper));
    // The seed comes from the page size, so the same layout always draws the same page.
    Lcg random(quint32(layout.size.width() * 31 + layout.size.height()));
    if (!layout.bitonal) {
        // The grain of scanned paper, a few levels either way.
        for (qsizetype i = 0; i < pixels; ++i)
            page.grey[i] = char(paper - 4 + random.next(9));
    }
    drawText(page, layout.textBlock, ink, random);
    if (layout.pageNumber)
        drawPageNumber(page, layout.textBlock, ink);
    if (layout.runningHead) {
        const QRect head(layout.textBlock.left() + layout.textBlock.width() * 3 / 10,
            layout.textBlock.top() - kUnit * 18, layout.textBlock.width() * 2 / 5, kUnit * 5);
        drawText(page, head, ink, random);
    }
    if (layout.specks)
        drawSpecks(page, ink);
    if (layout.dust > 0)
        drawDust(page, layout.dust, boundsOf(page, Drawn::Ink, QRect(QPoint(0, 0), layout.size)), ink);
    for (const BandEdge edge : { LeftBand, RightBand, TopBand, BottomBand }) {
        if (layout.bands & edge)
            drawBand(page, edge, paper);
    }
    // Applied last, so grain, ink and bands darken alike; percent is 100 at the right edge, and
    // with falloff 20 on a 1700-wide page it drops to 81 at x = 0.
    if (!layout.bitonal && layout.falloff > 0) {
        const int width = layout.size.width();
        for (qsizetype i = 0; i < pixels; ++i) {
            const int x = int(i % width);
            const int percent = 100 - layout.falloff * (width - 1 - x) / width;
            page.grey[i] = char(uchar(page.grey[i]) * percent / 100);
        }
    }
    const QRect whole(QPoint(0, 0), layout.size);
    // Bands never replace ink, so these bounds cover just the text, page number and running head.
    page.ink = boundsOf(page, Drawn::Ink, whole);
    page.text = boundsOf(page, Drawn::Ink, layout.textBlock);
    return page;
}

void paint(ScanPage &page, const QRect &rect, uchar level, Drawn kind)
{
    fill(page, rect, level, kind);
}

void paintHole(ScanPage &page, const QPoint &centre, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        // Each row of the disc is 2 * half + 1 wide: radius 10 at dy = 6 gives half 8, a row of 17
        // px.
        const int half = int(std::sqrt(double(radius * radius - dy * dy)));
        fill(page, QRect(centre.x() - half, centre.y() + dy, 2 * half + 1, 1), 20, Drawn::Band);
    }
}

int paintWord(ScanPage &page, int x, int y, int letters)
{
    for (int letter = 0; letter < letters; ++letter)
        fill(page, QRect(x + letter * 12, y, 7, 36), 0, Drawn::Ink);
    return x + letters * 12;
}

void paintHeading(ScanPage &page, int x, int y, const QList<int> &words)
{
    for (const int letters : words)
        x = paintWord(page, x, y, letters) + 40;
}

QString makeScanDjVu(const QString &dir, const QList<ScanPage> &pages, const QString &name)
{
    // The intermediate images and per-page DjVu files live in this temporary folder, which is
    // removed when the function returns; only the bundle at target remains.
    QTemporaryDir work(dir + QStringLiteral("/scan-XXXXXX"));
    if (!work.isValid() || pages.isEmpty())
        return {};
    const QString target = dir + QLatin1Char('/') + name + QStringLiteral(".djvu");
    QStringList bundle { QStringLiteral("-c"), target };
    for (int i = 0; i < pages.size(); ++i) {
        const ScanPage &page = pages[i];
        const QString base = work.path() + QStringLiteral("/page%1").arg(i + 1);
        const QString picture = base + (page.bitonal ? QStringLiteral(".pbm") : QStringLiteral(".pgm"));
        // Grey pages become PGM with maximum value 255 followed by the raw grey bytes.
        const QByteArray data = page.bitonal ? toPbm(page) : header("P5", page.size) + "255\n" + page.grey;
        const QString tool = page.bitonal ? QStringLiteral("cjb2") : QStringLiteral("c44");
        // The first page that fails to write or encode stops the whole bundle.
        if (!writeFile(picture, data)
            || !runTool(tool, { QStringLiteral("-dpi"), QString::number(page.dpi), picture, base + ".djvu" }))
            return {};
        bundle << base + QStringLiteral(".djvu");
    }
    return runTool(QStringLiteral("djvm"), bundle) ? target : QString();
}

} // namespace ScanPages

#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Pages that look like a scanned book, drawn here: a block of text lines
// with wide, uneven margins, a page number below the block, a few specks of
// dust and, along chosen edges, the dark band a scanner's lid leaves. Every
// pixel remembers what it was drawn as, so a test can tell ink from noise.
namespace ScanPages {

enum class Drawn : char { Paper = 0, Ink = 1, Speck = 2, Band = 3 };

enum BandEdge { NoBand = 0, LeftBand = 1, RightBand = 2, TopBand = 4, BottomBand = 8 };

struct ScanLayout {
    QSize size { 1700, 2200 };
    int dpi = 300;
    bool bitonal = true; // cjb2; otherwise a grey scan through c44
    QRect textBlock { 300, 260, 1050, 1400 }; // the lines fill its width
    int bands = LeftBand; // BandEdge flags
    bool specks = true; // a few 4 x 4 dots far from the text
    bool pageNumber = true; // three digits centred below the block
    // Dust as real scans carry it: this many specks and small blots, 3 to
    // 20 pixels across (up to about 1/85 of the page's smaller side, so a
    // quarter of them bigger than a full stop), in the margins, at least an
    // eighth of the page's smaller side away from the print.
    int dust = 0;
    bool runningHead = false; // a short line of text above the block
    // On a grey scan, how much darker (in percent) the lighting leaves the
    // page's left edge than its right, falling off evenly across it.
    int falloff = 0;
};

struct ScanPage {
    QSize size;
    int dpi = 300;
    bool bitonal = true;
    QByteArray grey; // width * height bytes, 0 black
    QByteArray drawn; // one Drawn a pixel
    QRect ink; // bounding box of what was drawn as ink (text and page number)
    QRect text; // bounding box of the text lines alone

    Drawn at(int x, int y) const { return Drawn(drawn[qsizetype(y) * size.width() + x]); }
    int count(Drawn kind, const QRect &within) const;
};

ScanPage drawScanPage(const ScanLayout &layout);

// Drawing on a page after the fact, each pixel marked as what it was drawn as.
// A rectangle (cut to the page) in one grey.
void paint(ScanPage &page, const QRect &rect, uchar level, Drawn kind = Drawn::Ink);
// A punched hole the page's edge may cut: a dark disc, marked as shadow.
void paintHole(ScanPage &page, const QPoint &centre, int radius);
// A word of title type at x, y: strokes close enough to be one piece, 12
// pixels a letter, 36 high; returns where it ends.
int paintWord(ScanPage &page, int x, int y, int letters);
// A line of such words, each short enough to pass for dust on its own, 40
// pixels apart (a wide word space, well under 1/25 of a book page's side).
void paintHeading(ScanPage &page, int x, int y, const QList<int> &words);

// Encodes the pages (cjb2 for bitonal pages, c44 for grey ones) and bundles
// them with djvm into <dir>/<name>.djvu; returns its path, or an empty
// string when a DjVuLibre tool fails (the reason goes to the test log).
QString makeScanDjVu(const QString &dir, const QList<ScanPage> &pages, const QString &name = "scan");

} // namespace ScanPages

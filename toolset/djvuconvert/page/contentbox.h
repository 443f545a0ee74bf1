#pragma once

#include <cstddef>

// A picture in memory, rows top to bottom, rowBytes apart: 8-bit grey
// (channels 1, 0 is black) or red, green, blue bytes (channels 3).
struct ImageView {
    const unsigned char *pixels = nullptr;
    int width = 0;
    int height = 0;
    int channels = 1;
    size_t rowBytes = 0;
};

// The pixels [left, right) x [top, bottom).
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
};

// Where a page's content is, found on a (reduced) rendering of the page.
//
// What counts as ink: every pixel whose colour differs from the paper's by
// more than kInkContrast in some channel, with these exceptions, which are
// noise of the scan rather than of the print:
// - a scanner-edge band: dark pixels that reach in from one edge of the page
//   (starting within a pixel or two of it) along at least 80 % of that edge's
//   length and, for nine in ten of those lines, at most a tenth of the page
//   deep. Each line's band is cleared as deep as the band runs in the
//   lines around it (their median reach and an eighth more), so ink that
//   touches the shadow but reaches further in is kept; only ink within the
//   shadow itself, which no one can see there either, goes with it. A
//   picture that bleeds off the page is too deep to be taken for a shadow.
// - an edge piece: a connected piece of dark pixels (pixels closer than
//   1/150 of the page's smaller side share one) that touches an edge and
//   stays within the outer tenth of the page from it, however long: the
//   book's edge, a shadow along part of an edge, holes cut by the edge.
// - dust: a piece smaller than 1/20 of that side either way that does not
//   belong to the print. The print is every larger piece (lines of text,
//   headings, rules, figures) and, growing from it, every small piece
//   that stands on one line with print (sharing half the height of the
//   lower of the two) at most 1/25 of that side beside it (a heading's
//   words, a footnote mark, a line number), or above or below the body
//   (the larger pieces) within its columns, at most 1/8 of that side away
//   (a folio, a running head) or, where the body covers less than half the
//   page's height, in
//   its top or bottom eighth and at least 1/100 of that side high (a page
//   number below a short last page). A page without any larger piece (blank but for a page
//   number or some dust), or whose print covers less than 1/50 of it (a
//   line, a smudge), has no ink and is kept whole.
// Apart from a band's own pixels, a piece is kept whole or left out whole:
// a crop never cuts through one.
// Everything else outside the ink box is near the paper's colour.
//
// The paper is the page's most common colour. A page is a picture without
// margins, all of it ink and kept whole, when that colour is not paper-like
// (light and nearly grey), when it covers less than a quarter of the page,
// or when ink other than edge bands reaches along half of one of the page's
// edges: a plate whose gradient ends in a stripe of one colour has that
// stripe as its most common colour, but runs off the page on the other sides.
struct PageContent {
    PixelBox ink; // everything counted as ink; empty for a blank page
    PixelBox clear; // the page less its edge bands: a margin may reach this far, no further
};

// The colour difference from the paper beyond which a pixel is ink: about a
// fifth of the way to black, above the grain of a scan and its compression,
// below any printed stroke, pencil mark or light grey tint.
constexpr int kInkContrast = 48;

PageContent findPageContent(const ImageView &image);

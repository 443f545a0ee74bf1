#include "encode/pageencoding.h"

#include "encode/gifencoder.h"
#include "encode/jpegencoder.h"
#include "encode/pngencoder.h"
#include "page/einktone.h"
#include "plugin/djvuplugin.h"

#include <algorithm>
#include <cmath>

namespace {

// calibre's MOBI output fits every page picture into this box (measured: a
// 2550x3300 page comes out as 1650x2135, 3000x4000 as 1650x2200, 1000x5000 as
// 440x2200, 1200x1600 unchanged). Rendering pages at that size up front gives
// the book the stock chain's picture sizes while every step after us handles
// less than half the pixels of a 300 dpi scan.
constexpr int kMaxWidth = 1650;
constexpr int kMaxHeight = 2200;

// Thin strokes stay clean at this quality, and calibre stores the JPEG as it
// is.
constexpr int kJpegQuality = 85;
// A stand-in is the size of what calibre reads, copies and decodes, and is
// not looked at where the page's own picture takes its place; where that
// cannot be done, calibre stores it again at 75.
constexpr int kStandInQuality = 50;

// E-ink panels show 16 grey levels. A bitonal page scaled down needs only a
// few of them for the smoothing of its strokes: at 4 levels (2 bits) a dense
// text page takes about half of what it takes at 16, and reads the same. A
// grey scan may carry shades worth keeping, so it gets all 16.
constexpr int kBitonalGreyBits = 2;
constexpr int kGreyBits = 4;
// A grey scan of print alone, once its paper is white and its print black,
// is what a bitonal page scaled down is, and as legible at 4 levels
// (bench/greyscan: 60 KB a text page at 1072x1448 against 124 KB at 16
// levels, OCR agreement the same).
constexpr int kGreyTextBits = 2;

// The same fitting as calibre's, with its rounding down, so that calibre
// leaves our pages at the size we give them.
void fitIntoBox(int *width, int *height, int maxWidth, int maxHeight)
{
    if (*height > maxHeight) {
        *width = int(std::floor(double(maxHeight) / *height * *width));
        *height = maxHeight;
    }
    if (*width > maxWidth) {
        *height = int(std::floor(double(maxWidth) / *width * *height));
        *width = maxWidth;
    }
    if (*height > maxHeight) {
        *width = int(std::floor(double(maxHeight) / *height * *width));
        *height = maxHeight;
    }
    *width = std::max(1, *width);
    *height = std::max(1, *height);
}

} // namespace

// Bitonal pages are rendered in 8-bit grey, which keeps the smoothing of the
// scaled-down strokes, and then stored with a few grey levels.
//
// A screen smaller than calibre's box narrows the box: a page that fits both
// is what calibre leaves alone and what the device shows without scaling it
// again. Fitting once into the narrower box, rather than into one and then the
// other, renders each page once at its final size.
PageEncoding chooseEncoding(int kind, int width, int height, int dpi, const PageFit &fit)
{
    PageEncoding encoding;
    encoding.width = width;
    encoding.height = height;
    const int maxWidth = fit.hasScreen() ? std::min(kMaxWidth, fit.screenWidth) : kMaxWidth;
    const int maxHeight = fit.hasScreen() ? std::min(kMaxHeight, fit.screenHeight) : kMaxHeight;
    fitIntoBox(&encoding.width, &encoding.height, maxWidth, maxHeight);
    encoding.dpi = std::max(1, int(std::lround(double(dpi) * encoding.width / width)));
    encoding.pixels = kind == DJVU_PAGE_BITONAL ? RenderedPage::Pixels::Grey8 : RenderedPage::Pixels::Rgb24;
    encoding.greyBits = kind == DJVU_PAGE_BITONAL ? kBitonalGreyBits : kGreyBits;
    return encoding;
}

bool isGreyOnly(const RenderedPage &page)
{
    if (page.pixels != RenderedPage::Pixels::Rgb24)
        return false;
    const unsigned char *p = page.data.get();
    const size_t count = size_t(page.width) * size_t(page.height);
    for (size_t i = 0; i < count; ++i, p += 3) {
        if (p[0] != p[1] || p[1] != p[2])
            return false;
    }
    return true;
}

void convertToGrey(RenderedPage &page)
{
    const size_t count = size_t(page.width) * size_t(page.height);
    for (size_t i = 0; i < count; ++i)
        page.data[i] = page.data[i * 3];
    page.pixels = RenderedPage::Pixels::Grey8;
}

void prepareGreyScan(RenderedPage &page)
{
    if (!isGreyOnly(page))
        return;
    convertToGrey(page);
    const EinkTone tone = toneForEink(page.data.get(), page.width, page.height, size_t(page.rowBytes()));
    if (tone.toned && !tone.pictures)
        page.greyBits = kGreyTextBits;
}

EncodedPage encodePage(const RenderedPage &page, EncodedPage::Format grey, ExtraJpeg extra)
{
    if (page.pixels == RenderedPage::Pixels::Rgb24 || grey == EncodedPage::Format::Jpeg)
        return encodeJpeg(page, kJpegQuality);
    EncodedPage encoded = grey == EncodedPage::Format::Gif ? encodeGreyGif(page) : encodeGreyPng(page);
    if (extra != ExtraJpeg::None)
        encoded.jpeg = encodeJpeg(page, extra == ExtraJpeg::Cover ? kJpegQuality : kStandInQuality).bytes;
    return encoded;
}

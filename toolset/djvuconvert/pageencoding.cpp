/*
 * Picks the size and pixel layout of a page from settings read from the environment, and turns a
 * colour page whose pixels are all grey into one channel. chooseEncoding reads the layout mode and
 * an optional size limit.
 */
#include "pageencoding.h"

#include <cmath>
#include <cstdlib>

namespace {

int envInt(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    // atoi gives 0 for text that is no number.
    return value ? std::atoi(value) : fallback;
}

} // namespace

PageEncoding chooseEncoding(int kind, int width, int height, int dpi)
{
    PageEncoding encoding;
    const bool bitonal = kind == 1;
    // Each of the two kinds of page has its own variable; an unset variable gives mode 0.
    const int mode = envInt(bitonal ? "DJVC_BITONAL" : "DJVC_PICTURE", bitonal ? 0 : 0);
    const int maxSide = envInt("DJVC_MAXSIDE", 0);
    double scale = 1.0;
    // With DJVC_MAXSIDE 1000, a 3000 x 2000 page at 600 dpi scales by 1/3 to 1000 x 667 at 200
    // dpi. Unset or 0, nothing is scaled.
    if (maxSide > 0 && std::max(width, height) > maxSide)
        scale = double(maxSide) / std::max(width, height);
    encoding.width = std::max(1, int(std::lround(width * scale)));
    encoding.height = std::max(1, int(std::lround(height * scale)));
    encoding.dpi = std::max(1, int(std::lround(dpi * scale)));
    // Any mode other than 0, 1 or 2 leaves the pixel layout at the struct's default.
    switch (mode) {
    case 0:
        encoding.pixels = bitonal ? RenderedPage::Pixels::Bitonal : RenderedPage::Pixels::Rgb24;
        encoding.compression = bitonal ? PageEncoding::Compression::Group4 : PageEncoding::Compression::Deflate;
        break;
    case 1:
        encoding.pixels = bitonal ? RenderedPage::Pixels::Grey8 : RenderedPage::Pixels::Rgb24;
        encoding.compression = PageEncoding::Compression::Jpeg;
        break;
    case 2:
        encoding.pixels = bitonal ? RenderedPage::Pixels::Grey8 : RenderedPage::Pixels::Rgb24;
        encoding.compression = PageEncoding::Compression::Deflate;
        break;
    }
    return encoding;
}

bool isGreyOnly(const RenderedPage &page)
{
    if (page.pixels != RenderedPage::Pixels::Rgb24)
        return false;
    const unsigned char *p = page.data.data();
    const size_t count = size_t(page.width) * size_t(page.height);
    // A single pixel whose three channels differ is enough to keep the page in colour.
    for (size_t i = 0; i < count; ++i, p += 3) {
        if (p[0] != p[1] || p[1] != p[2])
            return false;
    }
    return true;
}

void convertToGrey(RenderedPage &page)
{
    const size_t count = size_t(page.width) * size_t(page.height);
    // The compaction works in place: the write index i never passes the read index 3i, so no pixel
    // is overwritten before it is read.
    for (size_t i = 0; i < count; ++i)
        page.data[i] = page.data[i * 3];
    page.data.resize(count);
    page.pixels = RenderedPage::Pixels::Grey8;
}

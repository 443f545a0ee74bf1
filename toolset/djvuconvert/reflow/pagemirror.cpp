/*
 * Mirrors a page left to right. Each row is copied back to front a whole pixel at a time, so RGB
 * keeps its channel order, and every word's box is reflected across the page.
 */
#include "reflow/pagemirror.h"

#include <algorithm>

RenderedPage mirroredPage(const RenderedPage &page)
{
    RenderedPage mirrored;
    mirrored.width = page.width;
    mirrored.height = page.height;
    mirrored.dpi = page.dpi;
    mirrored.pixels = page.pixels;
    mirrored.greyBits = page.greyBits;
    mirrored.data = std::make_unique_for_overwrite<unsigned char[]>(page.byteCount());
    const int channels = page.pixels == RenderedPage::Pixels::Rgb24 ? 3 : 1;
    const size_t rowBytes = size_t(page.rowBytes());
    for (int y = 0; y < page.height; ++y) {
        const unsigned char *from = page.data.get() + size_t(y) * rowBytes;
        unsigned char *to = mirrored.data.get() + size_t(y) * rowBytes;
        for (int x = 0; x < page.width; ++x)
            std::copy_n(from + size_t(page.width - 1 - x) * size_t(channels), channels, to + size_t(x) * channels);
    }
    mirrored.words = page.words;
    for (PageWord &word : mirrored.words)
        word.x = page.width - word.x - word.width;
    return mirrored;
}

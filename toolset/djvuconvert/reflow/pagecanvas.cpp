/*
 * Puts a reflowed page together. It starts as white grey paper; draw copies or scales parts of
 * source pictures onto it, each channel keeping the darker value. The first colour source turns
 * the whole canvas to RGB before it is drawn. Words are added beside the pixels, greyBits and dpi
 * follow the pictures drawn, and take hands the page out.
 */
#include "reflow/pagecanvas.h"

#include <algorithm>
#include <cstring>
#include <memory>

PageCanvas::PageCanvas(int width, int height)
{
    m_page.width = width;
    m_page.height = height;
    // draw raises this to the largest greyBits of the pictures drawn.
    m_page.greyBits = 2; // the fewest a grey page is stored with
    m_page.data = std::make_unique_for_overwrite<unsigned char[]>(m_page.byteCount());
    // A byte of 255 in every pixel is white paper.
    std::memset(m_page.data.get(), 255, m_page.byteCount());
}

// Turns the grey canvas into RGB, each grey byte repeated three times so the page looks as it did.
// Words, dpi and greyBits move over; every byte of the new buffer is written by the loop.
void PageCanvas::makeColour()
{
    RenderedPage colour;
    colour.width = m_page.width;
    colour.height = m_page.height;
    colour.dpi = m_page.dpi;
    colour.greyBits = m_page.greyBits;
    colour.pixels = RenderedPage::Pixels::Rgb24;
    colour.words = std::move(m_page.words);
    colour.data = std::make_unique_for_overwrite<unsigned char[]>(colour.byteCount());
    const size_t count = size_t(m_page.width) * size_t(m_page.height);
    for (size_t index = 0; index < count; ++index)
        std::memset(colour.data.get() + index * 3, m_page.data[index], 3);
    m_page = std::move(colour);
}

void PageCanvas::draw(const RenderedPage &picture, const PixelBox &from, int x, int y, int width, int height)
{
    // The first picture's dpi becomes the page's; later pictures do not change it.
    if (m_page.dpi == 0)
        m_page.dpi = picture.dpi;
    m_page.greyBits = std::max(m_page.greyBits, picture.greyBits);
    const bool colourSource = picture.pixels == RenderedPage::Pixels::Rgb24;
    // The conversion comes first, so the channel count below is the canvas's new one.
    if (colourSource && m_page.pixels != RenderedPage::Pixels::Rgb24)
        makeColour();
    const int sourceChannels = colourSource ? 3 : 1;
    const int channels = m_page.pixels == RenderedPage::Pixels::Rgb24 ? 3 : 1;
    // The byte copy needs equal sizes and equal layouts. A grey source on a colour canvas goes
    // through the averaging loop below, one source pixel at a time.
    const bool sameSize = width == from.width() && height == from.height();
    if (sameSize && sourceChannels == channels) {
        // A word drawn as it was rendered: byte for byte, darker wins.
        const int left = std::max(0, -x);
        const int right = std::min(width, m_page.width - x);
        for (int row = std::max(0, -y); row < height && y + row < m_page.height && left < right; ++row) {
            unsigned char *target
                = m_page.data.get() + size_t(y + row) * size_t(m_page.rowBytes()) + size_t(x + left) * size_t(channels);
            const unsigned char *source = picture.data.get() + size_t(from.top + row) * size_t(picture.rowBytes())
                + size_t(from.left + left) * size_t(channels);
            for (size_t index = 0; index < size_t(right - left) * size_t(channels); ++index)
                target[index] = std::min(target[index], source[index]);
        }
        return;
    }
    // Each target pixel averages its block of source pixels. With from.height 30 onto height 10,
    // row 3 takes source rows from.top+9 up to from.top+12. When enlarging, the max keeps at least
    // one row: from.height 5 onto 10, row 3 takes from.top+1 up to from.top+2.
    for (int row = std::max(0, -y); row < height && y + row < m_page.height; ++row) {
        unsigned char *target = m_page.data.get() + size_t(y + row) * size_t(m_page.rowBytes());
        const int sourceTop = from.top + (sameSize ? row : int(int64_t(row) * from.height() / height));
        const int sourceBottom = sameSize
            ? sourceTop + 1
            : std::max(sourceTop + 1, from.top + int(int64_t(row + 1) * from.height() / height));
        for (int column = std::max(0, -x); column < width && x + column < m_page.width; ++column) {
            const int sourceLeft = from.left + (sameSize ? column : int(int64_t(column) * from.width() / width));
            const int sourceRight = sameSize
                ? sourceLeft + 1
                : std::max(sourceLeft + 1, from.left + int(int64_t(column + 1) * from.width() / width));
            int sums[3] = {};
            int count = 0;
            // Source rows and columns are clamped to the picture. A block wholly beyond it counts
            // nothing and leaves the target pixel as it was.
            for (int sy = sourceTop; sy < std::min(sourceBottom, picture.height); ++sy) {
                const unsigned char *source = picture.data.get() + size_t(sy) * size_t(picture.rowBytes())
                    + size_t(sourceLeft) * sourceChannels;
                for (int sx = sourceLeft; sx < std::min(sourceRight, picture.width); ++sx) {
                    for (int channel = 0; channel < 3; ++channel)
                        sums[channel] += source[colourSource ? channel : 0];
                    source += sourceChannels;
                    ++count;
                }
            }
            if (count == 0)
                continue;
            unsigned char *pixel = target + size_t(x + column) * channels;
            for (int channel = 0; channel < channels; ++channel)
                pixel[channel] = std::min(pixel[channel], (unsigned char)(sums[channel] / count));
        }
    }
}

RenderedPage PageCanvas::take()
{
    // A page that shows nothing (a source page that held only a running
    // head) still needs a resolution for its picture file.
    if (m_page.dpi == 0)
        m_page.dpi = 150;
    // The page is moved out, and the canvas no longer holds its pixels afterwards.
    return std::move(m_page);
}

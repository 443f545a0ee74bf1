#include "plugin/pagerender.h"

#include "plugin/boxscaler.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

ddjvu_format_t *createFormat(int pixels)
{
    ddjvu_format_t *format = nullptr;
    switch (pixels) {
    case DJVU_PIXELS_GREY8:
        format = ddjvu_format_create(DDJVU_FORMAT_GREY8, 0, nullptr);
        break;
    case DJVU_PIXELS_RGB24:
        format = ddjvu_format_create(DDJVU_FORMAT_RGB24, 0, nullptr);
        break;
    default:
        return nullptr;
    }
    ddjvu_format_set_row_order(format, 1);
    ddjvu_format_set_y_direction(format, 1);
    return format;
}

// DjVuLibre scales the whole page to pageRect and renders the part
// renderRect of that; both follow from the area and the size it is to have.
int renderScaled(ddjvu_page_t *page, const DjvuPageInfo &full, ddjvu_format_t *format, const DjvuRect &area, int width,
    int height, unsigned char *buffer, size_t rowBytes)
{
    const int64_t pageWidth = (int64_t(full.width) * width + area.width / 2) / area.width;
    const int64_t pageHeight = (int64_t(full.height) * height + area.height / 2) / area.height;
    const int64_t x = std::min((int64_t(area.x) * width + area.width / 2) / area.width, pageWidth - width);
    const int64_t y = std::min((int64_t(area.y) * height + area.height / 2) / area.height, pageHeight - height);
    ddjvu_rect_t pageRect { 0, 0, unsigned(pageWidth), unsigned(pageHeight) };
    ddjvu_rect_t renderRect { int(x), int(y), unsigned(width), unsigned(height) };
    return ddjvu_page_render(
        page, DDJVU_RENDER_COLOR, &pageRect, &renderRect, format, rowBytes, reinterpret_cast<char *>(buffer));
}

// A whole page reduced by a whole factor (as the trimming preview is) is
// drawn by DjVuLibre's bitonal decoder straight at that size, each pixel the
// exact mean of its square: the same picture as our averaging, without the
// full-size rendering. This is DjVuLibre's own test for that case.
bool wholeFactor(const DjvuPageInfo &full, const DjvuRect &area, int width, int height)
{
    if (area.x != 0 || area.y != 0 || area.width != full.width || area.height != full.height)
        return false;
    for (int factor = 2; factor <= 15; ++factor) {
        if (width * factor > full.width - factor && width * factor < full.width + factor
            && height * factor > full.height - factor && height * factor < full.height + factor)
            return true;
    }
    return false;
}

// DjVuLibre's scaler for bitonal layers is general and slow; rendering a text
// page at its own size and averaging it down costs a fraction of it and
// comes within about a grey level of DjVuLibre's picture.
bool shrinksBitonal(const DjvuPageInfo &info, int pixels, const DjvuRect &area, int width, int height)
{
    const bool shrinks = width <= area.width && height <= area.height && (width < area.width || height < area.height);
    return info.kind == DJVU_PAGE_BITONAL && pixels == DJVU_PIXELS_GREY8 && shrinks && width * kMaxShrink >= area.width
        && height * kMaxShrink >= area.height && !wholeFactor(info, area, width, height);
}

int renderBitonalShrunk(ddjvu_page_t *page, const DjvuPageInfo &info, ddjvu_format_t *format, const DjvuRect &area,
    int width, int height, unsigned char *buffer, size_t rowBytes)
{
    // Kept from page to page, since fresh megabytes cost page faults every
    // time; one for each decoding thread.
    thread_local std::vector<unsigned char> fullSize;
    fullSize.resize(size_t(area.width) * size_t(area.height));
    if (!renderScaled(page, info, format, area, area.width, area.height, fullSize.data(), size_t(area.width)))
        return 0;
    shrinkGrey(fullSize.data(), area.width, area.height, size_t(area.width), buffer, width, height, rowBytes);
    return 1;
}

bool insidePage(const DjvuRect &area, const DjvuPageInfo &info)
{
    return area.x >= 0 && area.y >= 0 && area.width >= 1 && area.height >= 1 && area.x <= info.width - area.width
        && area.y <= info.height - area.height;
}

} // namespace

bool canRender(const DjvuPageInfo &info, int pixels, const DjvuRect &area, int width, int height)
{
    return (pixels == DJVU_PIXELS_GREY8 || pixels == DJVU_PIXELS_RGB24) && width >= 1 && height >= 1
        && insidePage(area, info);
}

bool renderPagePart(ddjvu_page_t *page, const DjvuPageInfo &info, int pixels, const DjvuRect &area, int width,
    int height, unsigned char *buffer, size_t rowBytes)
{
    ddjvu_format_t *format = createFormat(pixels);
    if (!format)
        return false;
    const int rendered = shrinksBitonal(info, pixels, area, width, height)
        ? renderBitonalShrunk(page, info, format, area, width, height, buffer, rowBytes)
        : renderScaled(page, info, format, area, width, height, buffer, rowBytes);
    ddjvu_format_release(format);
    return rendered != 0;
}

void fillWhite(int pixels, int width, int height, unsigned char *buffer, size_t rowBytes)
{
    const size_t used = size_t(width) * (pixels == DJVU_PIXELS_RGB24 ? 3 : 1);
    for (int y = 0; y < height; ++y)
        std::fill_n(buffer + size_t(y) * rowBytes, used, static_cast<unsigned char>(255));
}

// The reader plug-in: DjVuLibre's decoding API behind our C interface.

#include "djvuplugin.h"

#include "boxscaler.h"

#include <libdjvu/ddjvuapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct DjvuPluginDocument {
    ddjvu_context_t *context = nullptr;
    ddjvu_document_t *document = nullptr;
    std::string lastError;
};

struct DjvuPluginPage {
    DjvuPluginDocument *owner = nullptr;
    ddjvu_page_t *page = nullptr;
    DjvuPageInfo info {};
};

namespace {

void setError(char *error, size_t errorSize, const std::string &text)
{
    if (error && errorSize > 0)
        std::snprintf(error, errorSize, "%s", text.c_str());
}

// The decoder's messages may span lines; the converter's reason is one line.
std::string oneLine(const char *text)
{
    std::string line(text);
    for (char &c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}

// The decoder reports trouble as messages on the context; keep the first one
// as the reason we give.
void drainMessages(DjvuPluginDocument *document)
{
    while (const ddjvu_message_t *message = ddjvu_message_peek(document->context)) {
        if (message->m_any.tag == DDJVU_ERROR && document->lastError.empty() && message->m_error.message)
            document->lastError = oneLine(message->m_error.message);
        ddjvu_message_pop(document->context);
    }
}

// Waits for a job, handling messages meanwhile; true when it ended well.
bool waitForJob(DjvuPluginDocument *document, ddjvu_job_t *job)
{
    while (ddjvu_job_status(job) < DDJVU_JOB_OK) {
        ddjvu_message_wait(document->context);
        drainMessages(document);
    }
    drainMessages(document);
    return ddjvu_job_status(job) == DDJVU_JOB_OK;
}

std::string reason(DjvuPluginDocument *document, const std::string &fallback)
{
    return document->lastError.empty() ? fallback : fallback + ": " + document->lastError;
}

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
int renderScaled(DjvuPluginPage *page, ddjvu_format_t *format, const DjvuRect &area, int width, int height,
    unsigned char *buffer, size_t rowBytes)
{
    const DjvuPageInfo &full = page->info;
    const int64_t pageWidth = (int64_t(full.width) * width + area.width / 2) / area.width;
    const int64_t pageHeight = (int64_t(full.height) * height + area.height / 2) / area.height;
    const int64_t x = std::min((int64_t(area.x) * width + area.width / 2) / area.width, pageWidth - width);
    const int64_t y = std::min((int64_t(area.y) * height + area.height / 2) / area.height, pageHeight - height);
    ddjvu_rect_t pageRect { 0, 0, unsigned(pageWidth), unsigned(pageHeight) };
    ddjvu_rect_t renderRect { int(x), int(y), unsigned(width), unsigned(height) };
    return ddjvu_page_render(
        page->page, DDJVU_RENDER_COLOR, &pageRect, &renderRect, format, rowBytes, reinterpret_cast<char *>(buffer));
}

// A whole page reduced by a whole factor (as the trimming preview is) is
// drawn by DjVuLibre's bitonal decoder straight at that size, each pixel the
// exact mean of its square: the same picture as our averaging, without the
// full-size rendering. This is DjVuLibre's own test for that case.
bool wholeFactor(const DjvuPluginPage *page, const DjvuRect &area, int width, int height)
{
    const DjvuPageInfo &full = page->info;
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
bool shrinksBitonal(const DjvuPluginPage *page, int pixels, const DjvuRect &area, int width, int height)
{
    const bool shrinks
        = width <= area.width && height <= area.height && (width < area.width || height < area.height);
    return page->info.kind == DJVU_PAGE_BITONAL && pixels == DJVU_PIXELS_GREY8 && shrinks
        && width * kMaxShrink >= area.width && height * kMaxShrink >= area.height
        && !wholeFactor(page, area, width, height);
}

int renderBitonalShrunk(DjvuPluginPage *page, ddjvu_format_t *format, const DjvuRect &area, int width, int height,
    unsigned char *buffer, size_t rowBytes)
{
    // Kept from page to page, since fresh megabytes cost page faults every
    // time; one for each decoding thread.
    thread_local std::vector<unsigned char> fullSize;
    fullSize.resize(size_t(area.width) * size_t(area.height));
    if (!renderScaled(page, format, area, area.width, area.height, fullSize.data(), size_t(area.width)))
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

extern "C" {

int djvuPluginVersion(void)
{
    return DJVU_PLUGIN_VERSION;
}

DjvuPluginDocument *djvuOpenDocument(const char *utf8Path, char *error, size_t errorSize)
{
    auto *document = new DjvuPluginDocument;
    document->context = ddjvu_context_create("DjVuConvert");
    if (document->context)
        document->document = ddjvu_document_create_by_filename_utf8(document->context, utf8Path, 1);
    if (!document->document) {
        setError(error, errorSize, "cannot open the document");
        djvuCloseDocument(document);
        return nullptr;
    }
    if (!waitForJob(document, ddjvu_document_job(document->document))
        || ddjvu_document_get_pagenum(document->document) < 1) {
        setError(error, errorSize, reason(document, "not a readable DjVu document"));
        djvuCloseDocument(document);
        return nullptr;
    }
    return document;
}

int djvuPageCount(DjvuPluginDocument *document)
{
    return ddjvu_document_get_pagenum(document->document);
}

void djvuCloseDocument(DjvuPluginDocument *document)
{
    if (!document)
        return;
    if (document->document)
        ddjvu_document_release(document->document);
    if (document->context)
        ddjvu_context_release(document->context);
    delete document;
}

DjvuPluginPage *djvuOpenPage(
    DjvuPluginDocument *document, int pageIndex, DjvuPageInfo *info, char *error, size_t errorSize)
{
    document->lastError.clear();
    const std::string which = "page " + std::to_string(pageIndex + 1);
    ddjvu_page_t *page = ddjvu_page_create_by_pageno(document->document, pageIndex);
    if (!page) {
        setError(error, errorSize, which + " does not exist");
        return nullptr;
    }
    // A page whose data is broken may still announce a size; only a fully
    // decoded page counts.
    if (!waitForJob(document, ddjvu_page_job(page)) || ddjvu_page_get_width(page) < 1
        || ddjvu_page_get_height(page) < 1) {
        setError(error, errorSize, reason(document, which + " cannot be decoded"));
        ddjvu_page_release(page);
        return nullptr;
    }
    info->width = ddjvu_page_get_width(page);
    info->height = ddjvu_page_get_height(page);
    info->dpi = ddjvu_page_get_resolution(page);
    info->kind = ddjvu_page_get_type(page) == DDJVU_PAGETYPE_BITONAL ? DJVU_PAGE_BITONAL : DJVU_PAGE_PICTURE;
    return new DjvuPluginPage { document, page, *info };
}

int djvuRenderPage(DjvuPluginPage *page, int pixels, const DjvuRect *area, int width, int height,
    unsigned char *buffer, size_t rowBytes, char *error, size_t errorSize)
{
    const DjvuRect part = area ? *area : DjvuRect { 0, 0, page->info.width, page->info.height };
    ddjvu_format_t *format = createFormat(pixels);
    if (!format || width < 1 || height < 1 || !insidePage(part, page->info)) {
        setError(error, errorSize, "unsupported rendering request");
        if (format)
            ddjvu_format_release(format);
        return 0;
    }
    const int rendered = shrinksBitonal(page, pixels, part, width, height)
        ? renderBitonalShrunk(page, format, part, width, height, buffer, rowBytes)
        : renderScaled(page, format, part, width, height, buffer, rowBytes);
    ddjvu_format_release(format);
    drainMessages(page->owner);
    if (!rendered)
        setError(error, errorSize, reason(page->owner, "the page has no image to render"));
    return rendered;
}

void djvuClosePage(DjvuPluginPage *page)
{
    if (!page)
        return;
    ddjvu_page_release(page->page);
    delete page;
}

} // extern "C"

#pragma once

/* The C interface between DjVuConvert and its reader plug-in (Plugins/DjVu.dll).
   Plain C so that the plug-in can be rebuilt with another compiler or against
   another decoder without touching the converter. Threads that decode side
   by side share one open document: djvuOpenPage, djvuRenderPage and
   djvuClosePage may be called on it from several threads at once, each on
   pages of its own (the plug-in opens pages one at a time; decoding and
   rendering run in parallel). A page belongs to one thread at a time.
   Functions that can fail write a one-line reason into the caller's buffer. */

#include <stddef.h>

#ifdef _WIN32
#define DJVU_PLUGIN_EXPORT __declspec(dllexport)
#else
#define DJVU_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define DJVU_PLUGIN_VERSION 2

typedef struct DjvuPluginDocument DjvuPluginDocument;
typedef struct DjvuPluginPage DjvuPluginPage;

/* What the page is made of, from its layers. */
enum DjvuPageKind { DJVU_PAGE_BITONAL = 1, DJVU_PAGE_PICTURE = 2 };

/* Pixel layouts the plug-in renders into; rows go top to bottom.
   GREY8: one byte a pixel, 0 is black. RGB24: red, green, blue bytes. */
enum DjvuPixels { DJVU_PIXELS_GREY8 = 2, DJVU_PIXELS_RGB24 = 3 };

/* A rectangle in page pixels (the page's full resolution), from the top left. */
typedef struct DjvuRect {
    int x;
    int y;
    int width;
    int height;
} DjvuRect;

typedef struct DjvuPageInfo {
    int width;
    int height;
    int dpi;
    int kind; /* enum DjvuPageKind */
} DjvuPageInfo;

DJVU_PLUGIN_EXPORT int djvuPluginVersion(void);

/* Opens and checks a document; NULL when it cannot be read as DjVu. */
DJVU_PLUGIN_EXPORT DjvuPluginDocument *djvuOpenDocument(const char *utf8Path, char *error, size_t errorSize);
DJVU_PLUGIN_EXPORT int djvuPageCount(DjvuPluginDocument *document);
DJVU_PLUGIN_EXPORT void djvuCloseDocument(DjvuPluginDocument *document);

/* Decodes page pageIndex (0-based) whole; NULL when its data is missing or
   broken. */
DJVU_PLUGIN_EXPORT DjvuPluginPage *djvuOpenPage(
    DjvuPluginDocument *document, int pageIndex, DjvuPageInfo *info, char *error, size_t errorSize);
/* Renders the part area of the page (NULL: the whole page) scaled to
   width x height; 0 on failure. Only the area is decoded into pixels, so a
   trimmed page costs less than a whole one. */
DJVU_PLUGIN_EXPORT int djvuRenderPage(DjvuPluginPage *page, int pixels, const DjvuRect *area, int width, int height,
    unsigned char *buffer, size_t rowBytes, char *error, size_t errorSize);
DJVU_PLUGIN_EXPORT void djvuClosePage(DjvuPluginPage *page);

#ifdef __cplusplus
}
#endif

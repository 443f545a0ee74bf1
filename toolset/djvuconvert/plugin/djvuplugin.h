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

#define DJVU_PLUGIN_VERSION 6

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
/* Where an indirect document keeps page pageIndex (0-based): writes the name
   of the page's own file, beside the document's index, and returns 1. A
   bundled or single-page document keeps its pages inside itself: 0. */
DJVU_PLUGIN_EXPORT int djvuPageFile(DjvuPluginDocument *document, int pageIndex, char *utf8Name, size_t nameSize);

/* Why a page of an indirect document is kept from the decoder, which would
   follow a file name out of the document's folder (or loop for ever on
   one) and wait for ever on a FIFO or a device. */
enum DjvuRefusal {
    DJVU_REFUSED_NONE = 0,
    DJVU_REFUSED_OUTSIDE_FOLDER = 1, /* a file the page needs is named with a folder part */
    DJVU_REFUSED_NOT_REGULAR = 2 /* a file the page needs is a folder, a FIFO or a device */
};
/* Whether page pageIndex (0-based) is kept from the decoder (djvuOpenPage
   then fails for it without opening anything): writes the name of the file
   at fault, as the index has it (empty for DJVU_REFUSED_NONE), and returns
   its enum DjvuRefusal. A document in one file refuses no page. */
DJVU_PLUGIN_EXPORT int djvuPageRefusal(DjvuPluginDocument *document, int pageIndex, char *utf8Name, size_t nameSize);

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

/* The document's own description: its metadata and its outline. Texts are
   UTF-8 as the document has them (DjVu stores UTF-8). */
typedef struct DjvuBookInfo DjvuBookInfo;

typedef struct DjvuOutlineEntry {
    int level; /* 1 for the top level; a child is one deeper than its parent */
    int pageIndex; /* 0-based; -1 when the target names no page of the document */
    const char *title; /* "" when the entry has none */
} DjvuOutlineEntry;

/* Reads the document-wide metadata and every entry of the outline, in
   document order. A document without them, or whose outline or annotations
   cannot be read, gives none; NULL only when the plug-in itself fails. Safe
   while other threads decode pages of the document. */
DJVU_PLUGIN_EXPORT DjvuBookInfo *djvuReadBookInfo(DjvuPluginDocument *document, char *error, size_t errorSize);
/* The value of a metadata key such as "title" or "author", its letter case
   ignored; NULL when absent. */
DJVU_PLUGIN_EXPORT const char *djvuBookMetadata(const DjvuBookInfo *info, const char *key);
DJVU_PLUGIN_EXPORT int djvuOutlineSize(const DjvuBookInfo *info);
DJVU_PLUGIN_EXPORT const DjvuOutlineEntry *djvuOutlineEntry(const DjvuBookInfo *info, int index);
DJVU_PLUGIN_EXPORT void djvuFreeBookInfo(DjvuBookInfo *info);

/* The page's hidden text (its text layer), word by word in reading order. */
typedef struct DjvuPageText DjvuPageText;

typedef struct DjvuTextWord {
    DjvuRect box; /* the word, in page pixels from the top left */
    DjvuRect line; /* the line it stands in; the word's own box when the layer has no lines */
    const char *text; /* UTF-8 as the document has it, never empty */
} DjvuTextWord;

/* Reads the text layer of an open page; a page without one gives no words.
   NULL only when the plug-in itself fails. */
DJVU_PLUGIN_EXPORT DjvuPageText *djvuReadPageText(DjvuPluginPage *page, char *error, size_t errorSize);
DJVU_PLUGIN_EXPORT int djvuPageTextSize(const DjvuPageText *text);
DJVU_PLUGIN_EXPORT const DjvuTextWord *djvuPageTextWord(const DjvuPageText *text, int index);
DJVU_PLUGIN_EXPORT void djvuFreePageText(DjvuPageText *text);

#ifdef __cplusplus
}
#endif

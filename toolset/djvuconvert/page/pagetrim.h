#pragma once

#include "page/contentbox.h"
#include "plugin/djvuplugin.h"

// Trimming a page to its content: the content is found on a rendering
// reduced by a whole factor (cheap to decode and to search), the part of the
// page to keep is then rendered straight at its final size.

// A page rendered whole at ceil(width / reduction) x ceil(height / reduction)
// pixels, as DjVuLibre does it: each pixel the mean of a square of
// reduction x reduction page pixels, the squares counted from the bottom
// left corner (DjVu's origin), so the top row of the rendering may reach
// past the page by rowOffset() rows.
struct PagePreview {
    int pageWidth = 0;
    int pageHeight = 0;
    int reduction = 1;

    int width() const { return (pageWidth + reduction - 1) / reduction; }
    int height() const { return (pageHeight + reduction - 1) / reduction; }
    int rowOffset() const { return height() * reduction - pageHeight; }
};

// About 600 pixels across the page's smaller side: enough to tell a speck
// from a page number on a book page, a sixteenth of the pixels of a 300 dpi scan.
PagePreview previewFor(int pageWidth, int pageHeight);

// The part of the page to keep: the ink found on the preview, widened by the
// same margin on every side (2 % of the page's smaller side) as far as the
// page and its edge bands allow, and evenly around the ink to at least a
// third of the page's width and height; the whole page when no ink was found.
DjvuRect trimmedArea(const PagePreview &preview, const PageContent &content);

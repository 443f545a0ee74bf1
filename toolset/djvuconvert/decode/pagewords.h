#pragma once

#include "decode/pluginlibrary.h"
#include "plugin/djvuplugin.h"

#include <string>
#include <vector>

// One word of a page's text layer, placed on the page's picture.
struct PageWord {
    // The word's box in the picture's pixels, from its top left.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The rows of the line it stands in, which give the text its size: a
    // word's own box is only as high as its letters reach.
    int lineY = 0;
    int lineHeight = 0;
    std::string text; // UTF-8 as the document has it
};

// Places a word of the page (in page pixels) on the picture that shows the
// part area of the page at width x height pixels; false when nothing of the
// word lies inside that part (trimming cut it away).
bool placeWord(const DjvuTextWord &word, const DjvuRect &area, int width, int height, PageWord *placed);

// The words of an open page that the picture of area shows, in reading
// order; none when the page has no text layer. half, when given, is the half
// of a two-page scan the picture belongs to: only the words whose middle
// lies in it, so that a word at the gutter goes with one page, not both.
// Throws ConvertError.
std::vector<PageWord> readPageWords(const PluginLibrary &plugin, DjvuPluginPage *page, const DjvuRect &area, int width,
    int height, const DjvuRect *half = nullptr);

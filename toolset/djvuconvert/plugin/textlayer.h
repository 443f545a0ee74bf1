#pragma once

#include "plugin/djvuplugin.h"

#include <libdjvu/miniexp.h>

#include <string>
#include <vector>

// The words of one page's text layer, as the plug-in hands them out.
struct DjvuPageText {
    std::vector<std::string> texts;
    std::vector<DjvuTextWord> words; // their text points into texts
};

// Collects the words of a page's hidden text (the s-expression DjVuLibre
// gives for "word" detail: page, column, region, paragraph, line and word
// nested, any level may be missing) in the order the document keeps them,
// which is its reading order. A zone that holds its text directly instead
// of smaller zones counts as one word.
//
// The text layer is laid out on the page as scanned, rows counted from the
// bottom, while the page is shown turned by its rotation (quarter turns
// counter-clockwise, as DjVuLibre counts them). The boxes come out on the
// page as shown, width x height pixels (the turned page's size), rows
// counted from the top.
DjvuPageText collectPageWords(miniexp_t pageText, int width, int height, int quarterTurns = 0);

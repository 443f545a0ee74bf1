#pragma once

#include "djvuplugin.h"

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
// which is its reading order. DjVu counts rows from the bottom; the boxes
// come out counted from the top of a page pageHeight pixels high. A zone
// that holds its text directly instead of smaller zones counts as one word.
DjvuPageText collectPageWords(miniexp_t pageText, int pageHeight);

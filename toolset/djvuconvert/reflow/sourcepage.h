#pragma once

#include "page/contentbox.h"
#include "page/renderedpage.h"

#include <memory>
#include <string>
#include <vector>

// One source page taken apart for reflowing (pagereading.h): its picture,
// rendered at the size the words will have on the reader's screen, and what
// stands on it in reading order, column by column. Every box is in the
// picture's pixels.
struct SourceWord {
    PixelBox box {}; // the word's ink
    // The row its letters stand on: a scan turned a little puts the words of
    // one line on slightly different rows.
    int baseline = 0;
    std::string text {}; // from the text layer; empty on a page without one
    // Where the hyphen that ends the word starts, so that the word can be
    // joined with its second half without it; -1 when it ends in none.
    int hyphenLeft = -1;
};

struct SourceLine {
    std::vector<SourceWord> words {}; // left to right
    int baseline = 0; // the row the letters stand on
    int xHeight = 0;
    // The median height of its letters: the size of its type, which, unlike
    // the x-height, a few capitals or ascenders hardly change.
    int letterHeight = 0;
    bool paragraphStart = false; // indented, or after a short line or a gap
    bool paragraphEnd = false; // stops short of its column's right edge
};

// A column's run of text lines, or something that is no text line (a
// figure, a table, a display formula), which is moved as a whole.
struct SourceBlock {
    enum class Kind { Text, Figure };
    Kind kind = Kind::Text;
    PixelBox box {};
    std::vector<SourceLine> lines {}; // for Text
};

struct SourcePage {
    int pageIndex = 0; // from 0
    std::shared_ptr<const RenderedPage> picture {};
    std::vector<SourceBlock> blocks {}; // in reading order
    int linePitch = 0; // the usual distance of one baseline to the next
    int xHeight = 0; // the usual x-height of its text
    int letterHeight = 0; // the usual letter height (SourceLine::letterHeight)

    // No text line on it: a picture, a blank page or a placeholder, which
    // stays a page of its own.
    bool isPicturePage() const
    {
        for (const SourceBlock &block : blocks) {
            if (block.kind == SourceBlock::Kind::Text)
                return false;
        }
        return true;
    }
};

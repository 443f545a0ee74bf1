#pragma once

#include <optional>
#include <string>
#include <vector>

// DjVuConvert's command line, as the conversion run writes it and the tool
// reads it: the source first, so that a path starting with "/" is never taken
// for an option, then "/silent" (accepted anywhere, it changes nothing), then
// the options in any order. Each option is one row of the table in
// djvuconvertoptions.cpp that both directions walk; a new option is a member
// here and a row there (and, when it depends on another, a line in
// parseDjVuConvertArguments).
// What /reflow= may be: smaller than the fitted page is no reflow's job, and
// beyond four times a word rarely fits a line.
constexpr double SmallestReflow = 1.0;
constexpr double LargestReflow = 4.0;

struct DjVuConvertOptions {
    struct Screen {
        int width = 0; // 0 when no screen is given
        int height = 0;
    };

    std::string source;
    std::string tiff; // /convert=TARGET.tif: one TIFF of JPEG pages
    std::string epub; // /epub=BOOK.epub: or the EPUB itself
    std::string azw3; // /azw3=BOOK.azw3: or a Kindle fixed-layout book; exactly one of the three
    std::string info; // /info=INFO.txt: the info file (bookinfo.h); empty: none
    std::string cover; // /cover=COVER.jpg: the first page as a picture of its own; empty: none
    std::string pictures; // /pictures=FOLDER, with /convert= only: each page's picture for the book
    std::string title; // /title=TITLE: the book's title when the document gives none
    bool gif = false; // /gif, with /pictures= only: grey pictures as GIF rather than PNG
    Screen fit; // /fit=WIDTHxHEIGHT: every page fitted within that screen
    bool trim = false; // /trim: every page cropped to its content first
    bool verbose = false; // /verbose: reasons quote the decoder's own words too
    bool split = false; // /split: a two-page scan becomes its two pages
    bool ocr = false; // /ocr: pages without a text layer are recognised
    std::string ocrLanguages; // /ocr=LANGUAGES: so, in Tesseract's names ("eng+deu")
    // /reflow=X, with /fit= only: the pages' words laid out again on pages of
    // that screen, their x-height X times (1 to 4) that of the page fitted to
    // it; 0 keeps the pages as they are.
    double reflow = 0;

    bool reflows() const { return reflow > 0; }
};

// The arguments after the program's name: the source, "/silent", then every
// option that is set, in the table's order. A text option that is empty is
// left out; the tool reads that as not given.
std::vector<std::string> djvuConvertArguments(const DjVuConvertOptions &options);

// The arguments after the program's name read back; nothing for a command
// line the tool refuses (an unknown option, an empty /info=, /cover= or
// /pictures=, a malformed /fit= or /reflow=, /gif without /pictures=,
// /pictures= without /convert=, /reflow= without /fit=, not exactly one of
// /convert=, /epub= and /azw3=). A later option of the same name wins.
std::optional<DjVuConvertOptions> parseDjVuConvertArguments(const std::vector<std::string> &arguments);

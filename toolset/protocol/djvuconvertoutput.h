#pragma once

#include <optional>
#include <string>
#include <string_view>

// How DjVuConvert ends.
enum class DjVuConvertExit : int {
    // The TIFF or EPUB and every file asked for besides are complete.
    Done = 0,
    // Nothing is left behind; one line on standard error says why.
    Failed = 1,
    // The command line was refused (djvuconvertoptions.h).
    BadCommandLine = 2,
    // Complete, but some pages could not be read: each stands in the book as
    // a page saying so, and a "damaged page" line has told of it.
    DamagedPages = 3,
};

// What DjVuConvert says on its standard output, one line each, and nothing
// else:
//   page N of M              each page, as soon as it is in the file
//   damaged page N: REASON   just before that line, for a page that could not
//                            be read, the reason in plain words
//   recognising page N of M  with /ocr, just before a page without a text
//                            layer is recognised, from the page threads
//   book page K: source pages A-B
//   book page K: source page A
//                            with /reflow=, at the end, one for every page of
//                            the book: which of the document's pages it holds
//                            words or pictures of (a page's progress line may
//                            come before any book page is written)
//   pages written: K         last, with /split or /reflow=: the pages of the
//                            book, where N and M count the document's
struct DjVuConvertLine {
    enum class Kind { PageDone, DamagedPage, PagesWritten, Recognising, BookPage };
    Kind kind = Kind::PageDone;
    int number = 0; // N, or K
    int pageCount = 0; // M
    int firstSource = 0; // A
    int lastSource = 0; // B, or A
    std::string reason; // UTF-8
};

// Each line without its line end.
std::string pageDoneLine(int page, int pageCount);
std::string damagedPageLine(int page, std::string_view reason);
std::string pagesWrittenLine(int count);
std::string recognisingPageLine(int page, int pageCount);
std::string bookPageLine(int page, int firstSource, int lastSource);

// Nothing for a line that is none of them.
std::optional<DjVuConvertLine> parseDjVuConvertLine(std::string_view line);

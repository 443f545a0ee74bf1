// DjVuConvert: writes every page of a DjVu document into one multi-page TIFF
// (each page a JPEG), or straight into a fixed-layout EPUB or AZW3 book.
// Command line: DjVuConvert.exe SOURCE /silent (/convert=TARGET.tif | /epub=BOOK.epub | /azw3=BOOK.azw3)
//   [/pictures=FOLDER] (with /convert= only: also write each page's own
//   picture into that folder, made when missing, as N.png, N.gif or N.jpg
//   for page N from 1: a grey page, placeholders included, as a PNG of a few
//   grey levels, a colour page as the very JPEG of its TIFF page; each file
//   is whole before its page's progress line)
//   [/gif] (with /pictures= only: grey pages as GIF of the same grey levels)
//   [/fit=WIDTHxHEIGHT] (fit every page within that screen, e.g. /fit=1072x1448)
//   [/trim] (crop every page to its content with a small even margin first)
//   [/split] (a two-page scan becomes its two pages, left first, right first
//   when the document's metadata says it reads from right to left; see
//   spreadsplit.h. The outline leads to the first of them)
//   [/info=INFO.txt] (also write the document's title, author and outline
//   there, one TAB-separated record a line; the format is in infofile.h)
//   [/cover=COVER.jpg] (also write the first page as a picture of its own)
//   [/title=TITLE] (the book's title when the document gives none; with
//   /info= it is the info file's title then)
//   [/verbose] (reasons also quote the decoder's own words in parentheses)
// The EPUB and the AZW3 (a Kindle fixed-layout book, azw3bookwriter.h) carry
// the document's title (else /title=, else the source's file name, else
// "Untitled"), author, language, outline and text layer themselves. Every
// text is cleaned of what XML cannot carry (booktext.h).
// Options come after the source, in any order; /silent is accepted and
// changes nothing.
// Exit code 0 when the TIFF, EPUB or AZW3 (and the info, cover and picture files)
// are complete; 3 when they are complete but some pages could not be read
// (each stands in the book as a page saying "Page N could not be read");
// otherwise 1 (2 for a bad command line) with one line on stderr and no
// TIFF, EPUB, AZW3, info, cover or picture file left behind. A document of which
// no page can be read fails (1). Standard output carries one line for each
// page written, "page N of M", and, just before that line for a page that
// could not be read, one line "damaged page N: REASON" with the reason in
// plain words ("the file is cut short after 81,920 bytes", "page 3 is
// damaged", "the file p0003.djvu of page 3 is missing", "the page file name
// ../x leaves the document's folder"; file names quoted and escaped where
// they hold control characters); nothing else. With /split, N and M count
// the document's pages, and a last line "pages written: K" tells how many
// pages the book has.

#include "decode/bookoutline.h"
#include "decode/booktext.h"
#include "common/converterror.h"
#include "write/azw3bookwriter.h"
#include "write/coverimage.h"
#include "write/epubbookwriter.h"
#include "write/infofile.h"
#include "decode/languageguess.h"
#include "pipeline/pagedecoder.h"
#include "page/pagefit.h"
#include "pipeline/parallelpages.h"
#include "write/picturefolder.h"
#include "decode/pluginlibrary.h"
#include "write/tiffbookwriter.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct CommandLine {
    std::string source;
    std::string target; // the TIFF
    std::string epub; // or the EPUB
    std::string azw3; // or the AZW3
    std::string info; // empty: no info file
    std::string cover; // empty: no cover picture
    std::string title; // empty: the source's file name when the document has no title
    std::string pictures; // empty: no picture folder
    bool gif = false; // grey pictures as GIF rather than PNG
    bool verbose = false; // reasons quote the decoder's words too
    PageFit fit;
};

// The first argument is always the source, so a path that starts with "/"
// is never taken for an option.
bool parseCommandLine(int argc, char **argv, CommandLine *commandLine)
{
    if (argc < 3)
        return false;
    commandLine->source = argv[1];
    const std::string convert = "/convert=";
    const std::string epub = "/epub=";
    const std::string azw3 = "/azw3=";
    const std::string fit = "/fit=";
    const std::string info = "/info=";
    const std::string cover = "/cover=";
    const std::string title = "/title=";
    const std::string pictures = "/pictures=";
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with(convert))
            commandLine->target = argument.substr(convert.size());
        else if (argument.starts_with(epub))
            commandLine->epub = argument.substr(epub.size());
        else if (argument.starts_with(azw3))
            commandLine->azw3 = argument.substr(azw3.size());
        else if (argument.starts_with(info)) {
            commandLine->info = argument.substr(info.size());
            if (commandLine->info.empty())
                return false;
        } else if (argument.starts_with(cover)) {
            commandLine->cover = argument.substr(cover.size());
            if (commandLine->cover.empty())
                return false;
        } else if (argument.starts_with(title)) {
            commandLine->title = argument.substr(title.size());
        } else if (argument.starts_with(pictures)) {
            commandLine->pictures = argument.substr(pictures.size());
            if (commandLine->pictures.empty())
                return false;
        } else if (argument == "/gif") {
            commandLine->gif = true;
        } else if (argument == "/verbose") {
            commandLine->verbose = true;
        } else if (argument.starts_with(fit)) {
            if (!parseScreenSize(
                    argument.substr(fit.size()), &commandLine->fit.screenWidth, &commandLine->fit.screenHeight))
                return false;
        } else if (argument == "/trim")
            commandLine->fit.trim = true;
        else if (argument == "/split")
            commandLine->fit.splitSpreads = true;
        else if (argument != "/silent")
            return false;
    }
    if (commandLine->gif && commandLine->pictures.empty())
        return false;
    if (!commandLine->pictures.empty() && commandLine->target.empty())
        return false;
    const int books
        = int(!commandLine->target.empty()) + int(!commandLine->epub.empty()) + int(!commandLine->azw3.empty());
    return !commandLine->source.empty() && books == 1;
}

// The book's language: what the metadata says, else what the text suggests.
std::string bookLanguage(const BookOutline &outline, const LanguageGuess &guess)
{
    const std::string tag = languageTagFromMetadata(outline.language);
    return tag.empty() ? guess.language() : tag;
}

// The metadata's own direction wins; otherwise the language tells.
bool readsRightToLeft(const BookOutline &outline)
{
    std::string direction = outline.direction;
    std::transform(direction.begin(), direction.end(), direction.begin(),
        [](char c) { return char(std::tolower((unsigned char)c)); });
    if (direction == "rtl" || direction == "right-to-left")
        return true;
    if (direction == "ltr" || direction == "left-to-right")
        return false;
    return isRightToLeftLanguage(languageTagFromMetadata(outline.language));
}

// The document's title, else /title=, else the source's file name, else
// "Untitled": the first that shows something once it is cleaned.
std::string titleOf(const BookOutline &outline, const CommandLine &commandLine)
{
    if (!outline.title.empty())
        return outline.title;
    const std::string &source = commandLine.source;
    // By hand: the path is UTF-8, which std::filesystem does not take for
    // narrow strings on every platform.
    const size_t slash = source.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    for (const std::string &candidate : { commandLine.title, stem }) {
        const std::string title = bookText(candidate);
        if (!isBlankText(title))
            return title;
    }
    return "Untitled";
}

// Exit code of a conversion whose book is whole but has placeholder pages.
constexpr int kDamagedPages = 3;

// True when every page could be read.
bool convert(const CommandLine &commandLine)
{
    const PluginLibrary plugin(PluginLibrary::besideExecutable());
    // Opened before anything is written, so a source that is no DjVu at all
    // leaves nothing behind; all decoding threads share it.
    PageDecoder decoder(plugin, commandLine.source, commandLine.fit, commandLine.verbose);
    const int pageCount = decoder.pageCount();
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, pageCount);
    // Read before the pages, so that a failure costs no conversion, and a
    // two-page scan knows which of its pages comes first.
    std::optional<BookOutline> outline;
    if (!commandLine.info.empty() || !commandLine.epub.empty() || !commandLine.azw3.empty()
        || commandLine.fit.splitSpreads)
        outline = BookOutline::read(plugin, decoder.document(), pageCount);
    if (commandLine.fit.splitSpreads)
        decoder.setRightToLeft(readsRightToLeft(*outline));
    std::optional<TiffBookWriter> tiff;
    std::optional<EpubBookWriter> epub;
    std::optional<Azw3BookWriter> azw3;
    std::optional<PictureFolder> pictures;
    PageFormats formats;
    formats.jpegCover = !commandLine.cover.empty();
    if (!commandLine.epub.empty()) {
        epub.emplace(commandLine.epub);
    } else if (!commandLine.azw3.empty()) {
        azw3.emplace(commandLine.azw3);
        // Kindles show a JPEG cover in their library.
        formats.jpegCover = true;
    } else {
        // Split pages make the book's page count known only at its end.
        tiff.emplace(commandLine.target, commandLine.fit.splitSpreads ? 0 : pageCount);
        // The TIFF holds JPEG pages only: calibre's PDF input copies those
        // out as they are, where it would write any other picture as a PNG
        // at great cost.
        formats.grey = EncodedPage::Format::Jpeg;
        if (!commandLine.pictures.empty()) {
            pictures.emplace(commandLine.pictures);
            formats.grey = commandLine.gif ? EncodedPage::Format::Gif : EncodedPage::Format::Png;
            formats.jpegPages = true;
        }
    }
    LanguageGuess language;
    ParallelPages pages(decoder, pageCount, threads, commandLine.source, formats);
    pages.setDecoderWords(commandLine.verbose);
    pages.setDamageListener([](int pageIndex, const std::string &reason) {
        std::printf("damaged page %d: %s\n", pageIndex + 1, reason.c_str());
    });
    int written = 0;
    // The book's page number (from 1) of each document page's first piece.
    std::vector<int> firstBookPage(size_t(pageCount), 0);
    pages.run([&](int pageIndex, const std::vector<EncodedPage> &pieces) {
        firstBookPage[size_t(pageIndex)] = written + 1;
        for (const EncodedPage &page : pieces) {
            if (tiff)
                tiff->writePage(page);
            else if (epub)
                epub->addPage(page);
            else
                azw3->addPage(page);
            if (pictures)
                pictures->write(written + 1, page);
            for (const PageWord &word : page.words)
                language.add(word.text);
            if (written == 0 && !commandLine.cover.empty())
                writeCoverImage(commandLine.cover, page);
            ++written;
        }
        // The caller follows the conversion by these lines, so each goes out
        // as soon as its page is in the file (and its picture in the folder).
        std::printf("page %d of %d\n", pageIndex + 1, pageCount);
        std::fflush(stdout);
    });
    if (commandLine.fit.splitSpreads)
        std::printf("pages written: %d\n", written);
    if (outline) {
        for (BookOutline::Entry &entry : outline->entries)
            entry.page = firstBookPage[size_t(entry.page - 1)];
    }
    const bool whole = pages.unreadableCount() == 0;
    // Given /title=, the caller takes the book's title from the info file,
    // as settled here for every format alike.
    if (outline && !commandLine.title.empty())
        outline->title = titleOf(*outline, commandLine);
    if (outline && !commandLine.info.empty())
        writeInfoFile(commandLine.info, *outline, bookLanguage(*outline, language));
    try {
        if (tiff)
            tiff->commit();
        else if (epub)
            epub->commit({ titleOf(*outline, commandLine), outline->author, bookLanguage(*outline, language),
                outline->date, outline->entries });
        else
            azw3->commit({ titleOf(*outline, commandLine), outline->author, bookLanguage(*outline, language),
                outline->date, readsRightToLeft(*outline), outline->entries });
    } catch (const ConvertError &) {
        if (!commandLine.info.empty()) {
            std::error_code ignored;
            std::filesystem::remove(commandLine.info, ignored);
        }
        throw;
    }
    if (pictures)
        pictures->commit();
    return whole;
}

} // namespace

int main(int argc, char **argv)
{
    CommandLine commandLine;
    if (!parseCommandLine(argc, argv, &commandLine)) {
        std::fprintf(stderr,
            "usage: DjVuConvert.exe SOURCE /silent (/convert=TARGET.tif [/pictures=FOLDER [/gif]] | "
            "/epub=BOOK.epub | /azw3=BOOK.azw3) [/info=INFO.txt] [/cover=COVER.jpg] [/title=TITLE] [/fit=WIDTHxHEIGHT] "
            "[/trim] "
            "[/split] [/verbose]\n");
        return 2;
    }
#ifndef _WIN32
    // A caller that stops reading the progress lines must not end the
    // conversion with it; the failed writes are of no consequence.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    try {
        if (!convert(commandLine))
            return kDamagedPages;
    } catch (const std::exception &error) {
        if (!commandLine.cover.empty()) {
            std::error_code ignored;
            std::filesystem::remove(commandLine.cover, ignored);
        }
        std::fprintf(stderr, "DjVuConvert: %s\n", error.what());
        return 1;
    }
    return 0;
}

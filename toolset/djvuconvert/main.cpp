// DjVuConvert: writes every page of a DjVu document into one multi-page TIFF
// (each page a JPEG), or straight into a fixed-layout EPUB or AZW3 book. Its
// command line, output lines and exit codes are the protocol the conversion
// run reads them by (protocol/djvuconvertoptions.h, protocol/djvuconvertoutput.h):
//   DjVuConvert.exe SOURCE /silent (/convert=TARGET.tif | /epub=BOOK.epub | /azw3=BOOK.azw3)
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
//   [/reflow=X] (with /fit= only: the pages' words laid out again on pages
//   of that screen, their x-height X times (1 to 4) that of the page fitted
//   to it; see reflowflow.h. The outline leads to the book page with the
//   first word of its page. Lines run from right to left when the metadata
//   says the book reads so, or the text layer of its first pages is in a
//   language written so)
//   [/info=INFO.txt] (also write the document's title, author, language,
//   date and outline there, in the format of protocol/bookinfo.h)
//   [/cover=COVER.jpg] (also write the first page as a picture of its own)
//   [/title=TITLE] (the book's title when the document gives none; with
//   /info= it is the info file's title then)
//   [/verbose] (reasons also quote the decoder's own words in parentheses)
//   [/ocr[=LANGUAGES]] (a page whose text layer gives no words, or that has
//   none, gets the words Tesseract reads off it, in LANGUAGES, Tesseract's
//   names with "+" between them ("deu+eng"), else in the document's
//   metadata language when its pack is installed, else in English. A given
//   language, or English, whose pack is missing fails before any page is
//   read. Just before a page is read so, a line "recognising page N of M")
// The EPUB and the AZW3 (a Kindle fixed-layout book, azw3bookwriter.h) carry
// the document's title (else /title=, else the source's file name, else
// "Untitled"), author, language, outline and text layer themselves. Every
// text is cleaned of what XML cannot carry (booktext.h).
// A failure (exit code 1, 2 for a bad command line) leaves one line on
// stderr and no TIFF, EPUB, AZW3, info, cover or picture file behind; a
// document of which no page can be read fails. A page that cannot be read
// stands in the book as a page saying "Page N could not be read", and its
// "damaged page" line gives the reason in plain words ("the file is cut
// short after 81,920 bytes", "page 3 is damaged", "the file p0003.djvu of
// page 3 is missing", "the page file name ../x leaves the document's
// folder"; file names quoted and escaped where they hold control characters).

#include "common/converterror.h"
#include "decode/bookoutline.h"
#include "decode/booktext.h"
#include "decode/languageguess.h"
#include "decode/pluginlibrary.h"
#include "page/pagefit.h"
#include "pipeline/pagedecoder.h"
#include "pipeline/parallelpages.h"
#include "recognise/ocrlanguages.h"
#include "write/azw3bookwriter.h"
#include "write/coverimage.h"
#include "write/epubbookwriter.h"
#include "write/infofile.h"
#include "write/picturefolder.h"
#include "write/tiffbookwriter.h"

#include "protocol/djvuconvertoptions.h"
#include "protocol/djvuconvertoutput.h"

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

using CommandLine = DjVuConvertOptions;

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

// Reflowed lines run the way the text does, which the metadata may not
// say: the text layer of the first pages, when they have one, tells.
bool textReadsRightToLeft(const PageDecoder &decoder)
{
    LanguageGuess sample;
    for (int page = 0; page < std::min(decoder.pageCount(), 8); ++page) {
        for (const std::string &word : decoder.pageText(page))
            sample.add(word);
    }
    return isRightToLeftLanguage(sample.language());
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

// True when every page could be read.
bool convert(const CommandLine &commandLine)
{
    const PluginLibrary plugin(PluginLibrary::besideExecutable());
    // Opened before anything is written, so a source that is no DjVu at all
    // leaves nothing behind; all decoding threads share it.
    const PageFit fit { commandLine.fit.width, commandLine.fit.height, commandLine.trim, commandLine.split,
        commandLine.reflow };
    PageDecoder decoder(plugin, commandLine.source, fit, commandLine.verbose);
    const int pageCount = decoder.pageCount();
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, pageCount);
    // Read before the pages, so that a failure costs no conversion, and a
    // two-page scan knows which of its pages comes first.
    std::optional<BookOutline> outline;
    const bool recognise = commandLine.ocr || !commandLine.ocrLanguages.empty();
    if (!commandLine.info.empty() || !commandLine.epub.empty() || !commandLine.azw3.empty() || commandLine.split
        || commandLine.reflows() || recognise)
        outline = BookOutline::read(plugin, decoder.document(), pageCount);
    if (commandLine.split || commandLine.reflows())
        decoder.setRightToLeft(readsRightToLeft(*outline) || (commandLine.reflows() && textReadsRightToLeft(decoder)));
    // Settled before anything is written: a missing language pack costs
    // no conversion.
    std::string ocrLanguages;
    if (recognise)
        ocrLanguages = recognitionLanguages(commandLine.ocrLanguages, languageTagFromMetadata(outline->language));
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
        // Split or reflowed pages make the book's page count known only at
        // its end.
        tiff.emplace(commandLine.tiff, commandLine.split || commandLine.reflows() ? 0 : pageCount);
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
        std::printf("%s\n", damagedPageLine(pageIndex + 1, reason).c_str());
    });
    if (recognise) {
        // From the page threads: each line goes out whole, in the order the
        // threads reach their pages.
        pages.setRecognition(ocrLanguages, [pageCount](int pageIndex) {
            std::printf("%s\n", recognisingPageLine(pageIndex + 1, pageCount).c_str());
            std::fflush(stdout);
        });
    }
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
        std::printf("%s\n", pageDoneLine(pageIndex + 1, pageCount).c_str());
        std::fflush(stdout);
    });
    if (const ReflowFlow *flow = pages.flow()) {
        const auto &sources = flow->sourcesOfPages();
        for (size_t page = 0; page < sources.size(); ++page) {
            const auto [first, last] = sources[page];
            std::printf("%s\n", bookPageLine(int(page) + 1, first + 1, last + 1).c_str());
        }
        // An entry leads to the book page with its page's first word.
        for (int page = 0; page < pageCount; ++page)
            firstBookPage[size_t(page)] = flow->pageOfSource(page) + 1;
    }
    if (commandLine.split || commandLine.reflows())
        std::printf("%s\n", pagesWrittenLine(written).c_str());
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
    const std::optional<CommandLine> parsed
        = parseDjVuConvertArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!parsed) {
        std::fprintf(stderr,
            "usage: DjVuConvert.exe SOURCE /silent (/convert=TARGET.tif [/pictures=FOLDER [/gif]] | "
            "/epub=BOOK.epub | /azw3=BOOK.azw3) [/info=INFO.txt] [/cover=COVER.jpg] [/title=TITLE] "
            "[/fit=WIDTHxHEIGHT] [/reflow=X] [/trim] [/split] [/verbose] [/ocr[=LANGUAGES]]\n");
        return int(DjVuConvertExit::BadCommandLine);
    }
    const CommandLine &commandLine = *parsed;
#ifndef _WIN32
    // A caller that stops reading the progress lines must not end the
    // conversion with it; the failed writes are of no consequence.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    try {
        if (!convert(commandLine))
            return int(DjVuConvertExit::DamagedPages);
    } catch (const std::exception &error) {
        if (!commandLine.cover.empty()) {
            std::error_code ignored;
            std::filesystem::remove(commandLine.cover, ignored);
        }
        std::fprintf(stderr, "DjVuConvert: %s\n", error.what());
        return int(DjVuConvertExit::Failed);
    }
    return int(DjVuConvertExit::Done);
}

#pragma once

#include "decode/pluginlibrary.h"
#include "page/pagefit.h"
#include "page/renderedpage.h"

#include <functional>
#include <string>
#include <vector>

class TextRecogniser;

// How a page without a text layer gets its words: read by the page
// thread's own recogniser, once the thread has said so.
struct PageRecognition {
    TextRecogniser &recogniser;
    std::function<void()> announce;
};

// One open document: decodes pages and renders each in the layout and size
// its encoding asks for. render() is called from several threads at once
// (the plug-in takes care of sharing the document), so it keeps no state of
// its own between calls.
class PageDecoder {
public:
    // Throws ConvertError when the source cannot be opened as DjVu, with
    // the decoder's own words after the plain reason when decoderWords.
    // fit says how pages are sized and whether they are trimmed to their
    // content.
    PageDecoder(
        const PluginLibrary &plugin, const std::string &sourcePath, const PageFit &fit = {}, bool decoderWords = false);
    ~PageDecoder();
    PageDecoder(const PageDecoder &) = delete;
    PageDecoder &operator=(const PageDecoder &) = delete;

    int pageCount() const;
    // The name of the file that holds the page beside an indirect document's
    // index; empty when the page is inside the document's own file.
    std::string pageFile(int pageIndex) const;
    // Why the page was kept from the decoder (enum DjvuRefusal) and the
    // name of the file at fault; DJVU_REFUSED_NONE when it was not.
    struct Refusal {
        int kind = DJVU_REFUSED_NONE;
        std::string fileName;
    };
    Refusal refusal(int pageIndex) const;
    // The open document, for reading its outline and metadata.
    DjvuPluginDocument *document() const { return m_document; }
    const PageFit &fit() const { return m_fit; }
    // Which page of a two-page scan comes first: the right one in a book
    // read from right to left. Set before the pages are rendered.
    void setRightToLeft(bool rightToLeft) { m_rightToLeft = rightToLeft; }
    bool rightToLeft() const { return m_rightToLeft; }
    // The words of the page's text layer, without placing or rendering the
    // page; none when it has no text layer or cannot be read.
    std::vector<std::string> pageText(int pageIndex) const;

    // The page as the book shows it, in reading order: one picture, or two
    // for a two-page scan when the fit asks for spreads to be split. With
    // recognition, a page whose text layer gives no words gets the words
    // read off it instead. Throws PageUnreadable when the page's data cannot
    // be decoded, and ConvertError for any other failure.
    std::vector<RenderedPage> render(int pageIndex, const PageRecognition *recognition = nullptr);

private:
    // A part of the page to render: what is kept of it (trimmed or not), and
    // which half of the page it is, whose text-layer words go with it.
    struct Part {
        DjvuRect kept;
        DjvuRect half;
    };

    std::vector<Part> pageParts(DjvuPluginPage *page, const DjvuPageInfo &info, int pageIndex) const;
    RenderedPage renderPart(DjvuPluginPage *page, const DjvuPageInfo &info, const Part &part, int pageIndex) const;
    std::vector<PageWord> recognisePart(DjvuPluginPage *page, const DjvuPageInfo &info, const Part &part,
        const RenderedPage &shown, TextRecogniser &recogniser, int pageIndex) const;

    const PluginLibrary &m_plugin;
    const PageFit m_fit;
    DjvuPluginDocument *m_document = nullptr;
    bool m_rightToLeft = false;
};

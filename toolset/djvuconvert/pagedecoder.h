#pragma once

#include "pagefit.h"
#include "pluginlibrary.h"
#include "renderedpage.h"

#include <string>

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

    // Throws PageUnreadable when the page's data cannot be decoded, and
    // ConvertError for any other failure.
    RenderedPage render(int pageIndex);

private:
    DjvuRect keptArea(DjvuPluginPage *page, const DjvuPageInfo &info, int pageIndex) const;

    const PluginLibrary &m_plugin;
    const PageFit m_fit;
    DjvuPluginDocument *m_document = nullptr;
};

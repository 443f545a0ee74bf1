#pragma once

#include "pluginlibrary.h"
#include "renderedpage.h"

#include <string>

// One open document, used by one thread: decodes pages and renders each in
// the layout and size its encoding asks for.
class PageDecoder {
public:
    // Throws ConvertError when the source cannot be opened as DjVu.
    PageDecoder(const PluginLibrary &plugin, const std::string &sourcePath);
    ~PageDecoder();
    PageDecoder(const PageDecoder &) = delete;
    PageDecoder &operator=(const PageDecoder &) = delete;

    int pageCount() const;

    // Throws ConvertError when the page cannot be decoded.
    RenderedPage render(int pageIndex);

private:
    const PluginLibrary &m_plugin;
    DjvuPluginDocument *m_document = nullptr;
};

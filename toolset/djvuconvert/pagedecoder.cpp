#include "pagedecoder.h"

#include "converterror.h"
#include "pageencoding.h"

namespace {

int pluginPixels(RenderedPage::Pixels pixels)
{
    return pixels == RenderedPage::Pixels::Rgb24 ? DJVU_PIXELS_RGB24 : DJVU_PIXELS_GREY8;
}

} // namespace

PageDecoder::PageDecoder(const PluginLibrary &plugin, const std::string &sourcePath)
    : m_plugin(plugin)
{
    char error[512] = {};
    m_document = m_plugin.openDocument(sourcePath.c_str(), error, sizeof error);
    if (!m_document)
        throw ConvertError(sourcePath + ": " + error);
}

PageDecoder::~PageDecoder()
{
    m_plugin.closeDocument(m_document);
}

int PageDecoder::pageCount() const
{
    return m_plugin.pageCount(m_document);
}

RenderedPage PageDecoder::render(int pageIndex)
{
    char error[512] = {};
    DjvuPageInfo info {};
    DjvuPluginPage *page = m_plugin.openPage(m_document, pageIndex, &info, error, sizeof error);
    if (!page)
        throw ConvertError(error);
    const PageEncoding encoding = chooseEncoding(info.kind, info.width, info.height, info.dpi);
    RenderedPage rendered;
    rendered.width = encoding.width;
    rendered.height = encoding.height;
    rendered.dpi = encoding.dpi;
    rendered.pixels = encoding.pixels;
    rendered.data = std::make_unique_for_overwrite<unsigned char[]>(rendered.byteCount());
    const int ok = m_plugin.renderPage(page, pluginPixels(rendered.pixels), rendered.width, rendered.height,
        rendered.data.get(), size_t(rendered.rowBytes()), error, sizeof error);
    m_plugin.closePage(page);
    if (!ok)
        throw ConvertError("page " + std::to_string(pageIndex + 1) + ": " + error);
    if (isGreyOnly(rendered))
        convertToGrey(rendered);
    return rendered;
}

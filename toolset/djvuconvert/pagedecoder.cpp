#include "pagedecoder.h"

#include "contentbox.h"
#include "converterror.h"
#include "filedamage.h"
#include "pageencoding.h"
#include "pagetrim.h"

#include <memory>

namespace {

int pluginPixels(RenderedPage::Pixels pixels)
{
    return pixels == RenderedPage::Pixels::Rgb24 ? DJVU_PIXELS_RGB24 : DJVU_PIXELS_GREY8;
}

// "not a readable DjVu document: Corrupted IFF file" becomes "not a
// readable DjVu document: the file is damaged from byte 12 (Corrupted IFF
// file)": the decoder's words alone tell a reader nothing.
std::string withPlainReason(const std::string &error, const std::string &plain)
{
    const size_t colon = error.find(": ");
    if (plain.empty() || colon == std::string::npos)
        return error;
    return error.substr(0, colon) + ": " + plain + " (" + error.substr(colon + 2) + ")";
}

} // namespace

PageDecoder::PageDecoder(const PluginLibrary &plugin, const std::string &sourcePath, const PageFit &fit)
    : m_plugin(plugin)
    , m_fit(fit)
{
    char error[512] = {};
    m_document = m_plugin.openDocument(sourcePath.c_str(), error, sizeof error);
    if (!m_document)
        throw ConvertError(sourcePath + ": " + withPlainReason(error, FileDamage(sourcePath).describeDocument()));
}

PageDecoder::~PageDecoder()
{
    m_plugin.closeDocument(m_document);
}

int PageDecoder::pageCount() const
{
    return m_plugin.pageCount(m_document);
}

std::string PageDecoder::pageFile(int pageIndex) const
{
    char name[1024] = {};
    return m_plugin.pageFile(m_document, pageIndex, name, sizeof name) ? std::string(name) : std::string();
}

RenderedPage PageDecoder::render(int pageIndex)
{
    char error[512] = {};
    DjvuPageInfo info {};
    DjvuPluginPage *page = m_plugin.openPage(m_document, pageIndex, &info, error, sizeof error);
    if (!page)
        throw PageUnreadable(error);
    // Closed on every way out, also when the trimming preview fails.
    const std::unique_ptr<DjvuPluginPage, decltype(m_plugin.closePage)> opened(page, m_plugin.closePage);
    const DjvuRect area = m_fit.trim ? keptArea(page, info, pageIndex) : DjvuRect { 0, 0, info.width, info.height };
    const PageEncoding encoding = chooseEncoding(info.kind, area.width, area.height, info.dpi, m_fit);
    RenderedPage rendered;
    rendered.width = encoding.width;
    rendered.height = encoding.height;
    rendered.dpi = encoding.dpi;
    rendered.pixels = encoding.pixels;
    rendered.greyBits = encoding.greyBits;
    rendered.data = std::make_unique_for_overwrite<unsigned char[]>(rendered.byteCount());
    const int ok = m_plugin.renderPage(page, pluginPixels(rendered.pixels), &area, rendered.width, rendered.height,
        rendered.data.get(), size_t(rendered.rowBytes()), error, sizeof error);
    if (!ok)
        throw PageUnreadable("page " + std::to_string(pageIndex + 1) + ": " + error);
    prepareGreyScan(rendered);
    rendered.words = readPageWords(m_plugin, page, area, rendered.width, rendered.height);
    return rendered;
}

// The page is searched for its content on a reduced rendering: a text page
// in grey, a picture page in colour, so that a coloured mark of the paper's
// brightness still counts as ink. A grey scan is searched as it will be
// shown, its paper whitened: lighting and stains are not content.
DjvuRect PageDecoder::keptArea(DjvuPluginPage *page, const DjvuPageInfo &info, int pageIndex) const
{
    const PagePreview preview = previewFor(info.width, info.height);
    RenderedPage pixels;
    pixels.width = preview.width();
    pixels.height = preview.height();
    pixels.pixels = info.kind == DJVU_PAGE_BITONAL ? RenderedPage::Pixels::Grey8 : RenderedPage::Pixels::Rgb24;
    pixels.data = std::make_unique_for_overwrite<unsigned char[]>(pixels.byteCount());
    char error[512] = {};
    if (!m_plugin.renderPage(page, pluginPixels(pixels.pixels), nullptr, pixels.width, pixels.height, pixels.data.get(),
            size_t(pixels.rowBytes()), error, sizeof error))
        throw PageUnreadable("page " + std::to_string(pageIndex + 1) + ": " + error);
    prepareGreyScan(pixels);
    const int channels = pixels.pixels == RenderedPage::Pixels::Rgb24 ? 3 : 1;
    const ImageView image { pixels.data.get(), pixels.width, pixels.height, channels, size_t(pixels.rowBytes()) };
    return trimmedArea(preview, findPageContent(image));
}

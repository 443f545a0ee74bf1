#include "pipeline/pagedecoder.h"

#include "common/converterror.h"
#include "decode/filedamage.h"
#include "encode/pageencoding.h"
#include "page/contentbox.h"
#include "page/pagetrim.h"
#include "page/spreadsplit.h"
#include "recognise/textrecogniser.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A page drawn for reflowing is never larger than this either way: large
// enough for the largest type on any screen, small enough for a few pages
// in memory at once.
constexpr int kLargestReflowSide = 8000;

int pluginPixels(RenderedPage::Pixels pixels)
{
    return pixels == RenderedPage::Pixels::Rgb24 ? DJVU_PIXELS_RGB24 : DJVU_PIXELS_GREY8;
}

// "not a readable DjVu document: Corrupted IFF file" becomes "not a
// readable DjVu document: the file is damaged from byte 12": the decoder's
// words tell a reader nothing, and come after it in parentheses only when
// asked for ("... byte 12 (Corrupted IFF file)").
std::string withPlainReason(const std::string &error, const std::string &plain, bool decoderWords)
{
    const size_t colon = error.find(": ");
    if (colon == std::string::npos)
        return error;
    const std::string said = error.substr(colon + 2);
    const std::string reason = plain.empty() ? error.substr(0, colon) : error.substr(0, colon) + ": " + plain;
    if (!decoderWords)
        return reason;
    return plain.empty() ? error : reason + " (" + said + ")";
}

} // namespace

PageDecoder::PageDecoder(
    const PluginLibrary &plugin, const std::string &sourcePath, const PageFit &fit, bool decoderWords)
    : m_plugin(plugin)
    , m_fit(fit)
{
    char error[512] = {};
    m_document = m_plugin.openDocument(sourcePath.c_str(), error, sizeof error);
    if (!m_document)
        throw ConvertError(
            sourcePath + ": " + withPlainReason(error, FileDamage(sourcePath).describeDocument(), decoderWords));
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

PageDecoder::Refusal PageDecoder::refusal(int pageIndex) const
{
    char name[1024] = {};
    const int kind = m_plugin.pageRefusal(m_document, pageIndex, name, sizeof name);
    return { kind, name };
}

std::vector<std::string> PageDecoder::pageText(int pageIndex) const
{
    char error[512] = {};
    DjvuPageInfo info {};
    DjvuPluginPage *page = m_plugin.openPage(m_document, pageIndex, &info, error, sizeof error);
    if (!page)
        return {};
    const std::unique_ptr<DjvuPluginPage, decltype(m_plugin.closePage)> opened(page, m_plugin.closePage);
    std::vector<std::string> texts;
    try {
        const DjvuRect whole { 0, 0, info.width, info.height };
        for (PageWord &word : readPageWords(m_plugin, page, whole, std::max(1, info.width), std::max(1, info.height)))
            texts.push_back(std::move(word.text));
    } catch (const ConvertError &) {
        // A page whose text cannot be read has none to tell.
    }
    return texts;
}

std::vector<RenderedPage> PageDecoder::render(int pageIndex, const PageRecognition *recognition)
{
    char error[512] = {};
    DjvuPageInfo info {};
    DjvuPluginPage *page = m_plugin.openPage(m_document, pageIndex, &info, error, sizeof error);
    if (!page)
        throw PageUnreadable(error);
    // Closed on every way out, also when the trimming preview fails.
    const std::unique_ptr<DjvuPluginPage, decltype(m_plugin.closePage)> opened(page, m_plugin.closePage);
    std::vector<RenderedPage> rendered;
    const std::vector<Part> parts = pageParts(page, info, pageIndex);
    for (const Part &part : parts)
        rendered.push_back(renderPart(page, info, part, pageIndex));
    // A page with a text layer keeps the document's own words, even where
    // trimming left one of its halves without any.
    const bool hasWords
        = std::any_of(rendered.begin(), rendered.end(), [](const RenderedPage &piece) { return !piece.words.empty(); });
    if (recognition && !hasWords) {
        if (recognition->announce)
            recognition->announce();
        for (size_t piece = 0; piece < parts.size(); ++piece)
            rendered[piece].words
                = recognisePart(page, info, parts[piece], rendered[piece], recognition->recogniser, pageIndex);
    }
    return rendered;
}

// Tesseract reads best at about 300 dpi: the part is drawn in grey at that
// resolution, whatever size the book shows it at, and the words found are
// placed on the book's picture.
std::vector<PageWord> PageDecoder::recognisePart(DjvuPluginPage *page, const DjvuPageInfo &info, const Part &part,
    const RenderedPage &shown, TextRecogniser &recogniser, int pageIndex) const
{
    constexpr int kRecognitionDpi = 300;
    // Bounds the memory of a page that claims an absurd size or resolution.
    constexpr int kLargestSide = 8000;
    const double scale = info.dpi > 0 ? double(kRecognitionDpi) / info.dpi : 1.0;
    const double fit = std::min({ scale, double(kLargestSide) / std::max(1, part.kept.width),
        double(kLargestSide) / std::max(1, part.kept.height) });
    const int width = std::max(1, int(part.kept.width * fit));
    const int height = std::max(1, int(part.kept.height * fit));
    const auto pixels = std::make_unique_for_overwrite<unsigned char[]>(size_t(width) * size_t(height));
    char error[512] = {};
    if (!m_plugin.renderPage(
            page, DJVU_PIXELS_GREY8, &part.kept, width, height, pixels.get(), size_t(width), error, sizeof error))
        throw PageUnreadable("page " + std::to_string(pageIndex + 1) + ": " + error);
    const int dpi = std::max(1, int(std::lround(info.dpi > 0 ? info.dpi * fit : kRecognitionDpi)));
    return recogniser.recognise({ pixels.get(), width, height, width, dpi }, shown.width, shown.height);
}

RenderedPage PageDecoder::renderPart(
    DjvuPluginPage *page, const DjvuPageInfo &info, const Part &part, int pageIndex) const
{
    const DjvuRect &area = part.kept;
    const PageEncoding encoding = chooseEncoding(info.kind, area.width, area.height, info.dpi, m_fit);
    RenderedPage rendered;
    rendered.width = encoding.width;
    rendered.height = encoding.height;
    rendered.dpi = encoding.dpi;
    rendered.pixels = encoding.pixels;
    rendered.greyBits = encoding.greyBits;
    if (m_fit.reflows()) {
        // Drawn at the size its words will have on the screen, so that they
        // are placed there pixel for pixel, never scaled twice.
        const double scale = std::min(m_fit.typeScale * encoding.width / area.width,
            double(kLargestReflowSide) / std::max(area.width, area.height));
        rendered.width = std::max(1, int(std::lround(area.width * scale)));
        rendered.height = std::max(1, int(std::lround(area.height * scale)));
        rendered.dpi = std::max(1, int(std::lround(info.dpi * scale)));
    }
    rendered.data = std::make_unique_for_overwrite<unsigned char[]>(rendered.byteCount());
    char error[512] = {};
    const int ok = m_plugin.renderPage(page, pluginPixels(rendered.pixels), &area, rendered.width, rendered.height,
        rendered.data.get(), size_t(rendered.rowBytes()), error, sizeof error);
    if (!ok)
        throw PageUnreadable("page " + std::to_string(pageIndex + 1) + ": " + error);
    prepareGreyScan(rendered);
    const bool wholeWidth = part.half.width == info.width;
    rendered.words
        = readPageWords(m_plugin, page, area, rendered.width, rendered.height, wholeWidth ? nullptr : &part.half);
    return rendered;
}

// Trimming and splitting look at a reduced rendering of the whole page: a
// text page in grey, a picture page in colour, so that a coloured mark of
// the paper's brightness still counts as ink. A grey scan is looked at as it
// will be shown, its paper whitened: lighting and stains are not content.
// Each half of a two-page scan is trimmed on its own part of that rendering.
std::vector<PageDecoder::Part> PageDecoder::pageParts(
    DjvuPluginPage *page, const DjvuPageInfo &info, int pageIndex) const
{
    const DjvuRect whole { 0, 0, info.width, info.height };
    if (!m_fit.trim && !m_fit.splitSpreads)
        return { Part { whole, whole } };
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
    const size_t rowBytes = size_t(pixels.rowBytes());
    const ImageView image { pixels.data.get(), pixels.width, pixels.height, channels, rowBytes };

    // The halves in preview columns, in reading order. A preview column
    // covers whole page columns, so each half's preview is the page's own.
    std::vector<std::pair<int, int>> columns { { 0, preview.width() } };
    if (const int gutter = m_fit.splitSpreads ? findSpreadGutter(image) : -1; gutter > 0) {
        columns = { { 0, gutter }, { gutter, preview.width() } };
        if (m_rightToLeft)
            std::swap(columns[0], columns[1]);
    }
    std::vector<Part> parts;
    for (const auto &[from, to] : columns) {
        const int left = from * preview.reduction;
        const int right = std::min(to * preview.reduction, info.width);
        const DjvuRect half { left, 0, right - left, info.height };
        DjvuRect kept = half;
        if (m_fit.trim) {
            const PagePreview halfPreview { half.width, info.height, preview.reduction };
            const ImageView halfImage { pixels.data.get() + size_t(from) * size_t(channels), to - from, image.height,
                channels, rowBytes };
            kept = trimmedArea(halfPreview, findPageContent(halfImage));
            kept.x += left;
        }
        parts.push_back(Part { kept, half });
    }
    return parts;
}

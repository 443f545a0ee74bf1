#include "pipeline/parallelpages.h"

#include "common/converterror.h"
#include "decode/filedamage.h"
#include "encode/pageencoding.h"
#include "page/placeholderpage.h"
#include "pipeline/pagedecoder.h"
#include "recognise/textrecogniser.h"
#include "reflow/pagemirror.h"
#include "reflow/pagereading.h"

#include <optional>
#include <thread>
#include <vector>

namespace {

// A placeholder that comes before any readable page: the size of a book page
// at 150 dpi, or the reader's screen.
constexpr int kDefaultWidth = 1275;
constexpr int kDefaultHeight = 1650;
constexpr int kDefaultDpi = 150;

// Only the book's first page is its cover, not the second half of a
// two-page scan that opens the document.
ExtraJpeg extraJpegFor(const PageFormats &formats, int pageIndex, size_t piece)
{
    return formats.extraJpeg(piece == 0 ? pageIndex : pageIndex + 1);
}

} // namespace

ParallelPages::ParallelPages(
    PageDecoder &decoder, int pageCount, int threads, std::string sourcePath, PageFormats formats)
    : m_decoder(decoder)
    , m_pageCount(pageCount)
    , m_threads(threads)
    , m_formats(formats)
    , m_sourcePath(std::move(sourcePath))
{
    const PageFit &fit = decoder.fit();
    if (fit.reflows())
        m_flow = std::make_unique<ReflowFlow>(fit.screenWidth, fit.screenHeight);
}

ParallelPages::~ParallelPages() = default;

bool ParallelPages::takePage(int *pageIndex)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] {
        return !m_failure.empty() || m_nextToDecode >= m_pageCount || m_nextToDecode < m_nextToWrite + 2 * m_threads;
    });
    if (!m_failure.empty() || m_nextToDecode >= m_pageCount)
        return false;
    *pageIndex = m_nextToDecode++;
    ++m_inFlight;
    return true;
}

void ParallelPages::fail(const std::string &reason)
{
    std::lock_guard lock(m_mutex);
    if (m_failure.empty())
        m_failure = reason;
    m_changed.notify_all();
}

void ParallelPages::work()
{
    try {
        std::optional<TextRecogniser> recogniser;
        if (!m_recognitionLanguages.empty())
            recogniser.emplace(m_recognitionLanguages);
        int pageIndex = 0;
        while (takePage(&pageIndex)) {
            try {
                std::optional<PageRecognition> recognition;
                if (recogniser)
                    recognition.emplace(*recogniser, [this, pageIndex] {
                        if (m_recognitionListener)
                            m_recognitionListener(pageIndex);
                    });
                std::vector<RenderedPage> rendered = m_decoder.render(pageIndex, recognition ? &*recognition : nullptr);
                if (m_flow) {
                    std::vector<SourcePage> sources;
                    for (RenderedPage &piece : rendered)
                        sources.push_back(readSourcePage(pageIndex, forTheFlow(std::move(piece))));
                    std::lock_guard lock(m_mutex);
                    m_read.emplace(pageIndex, std::move(sources));
                    --m_inFlight;
                    m_changed.notify_all();
                    continue;
                }
                std::vector<EncodedPage> pieces;
                for (size_t piece = 0; piece < rendered.size(); ++piece) {
                    EncodedPage &page = pieces.emplace_back(
                        encodePage(rendered[piece], m_formats.grey, extraJpegFor(m_formats, pageIndex, piece)));
                    page.words = std::move(rendered[piece].words);
                }
                std::lock_guard lock(m_mutex);
                m_done.emplace(pageIndex, std::move(pieces));
                --m_inFlight;
            } catch (const PageUnreadable &unreadable) {
                std::lock_guard lock(m_mutex);
                m_unreadable.emplace(pageIndex, unreadable.what());
                --m_inFlight;
            }
            m_changed.notify_all();
        }
    } catch (const std::exception &error) {
        fail(error.what());
    }
}

void ParallelPages::run(const Consumer &consume)
{
    std::vector<std::jthread> workers;
    for (int i = 0; i < m_threads; ++i)
        workers.emplace_back([this] { work(); });
    try {
        while (m_nextToWrite < m_pageCount) {
            std::vector<EncodedPage> next;
            std::vector<SourcePage> sources;
            std::string unreadable;
            bool readable = true;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] {
                    return !m_failure.empty() || m_done.contains(m_nextToWrite) || m_read.contains(m_nextToWrite)
                        || m_unreadable.contains(m_nextToWrite);
                });
                if (!m_failure.empty())
                    throw ConvertError(m_failure);
                readable = m_done.contains(m_nextToWrite) || m_read.contains(m_nextToWrite);
                if (m_done.contains(m_nextToWrite))
                    next = std::move(m_done.extract(m_nextToWrite).mapped());
                else if (readable)
                    sources = std::move(m_read.extract(m_nextToWrite).mapped());
                else
                    unreadable = std::move(m_unreadable.extract(m_nextToWrite).mapped());
            }
            if (readable && !m_flow) {
                m_lastGood = PageSize { next.back().width, next.back().height, next.back().dpi };
                m_anyGood = true;
            } else if (readable) {
                m_anyGood = true;
            } else if (m_flow) {
                // A placeholder has no text lines: it stays a page of its own.
                sources.push_back({ m_nextToWrite, forTheFlow(placeholderFor(m_nextToWrite, unreadable)) });
            } else {
                next.push_back(encodePage(
                    placeholderFor(m_nextToWrite, unreadable), m_formats.grey, m_formats.extraJpeg(m_nextToWrite)));
            }
            if (m_flow)
                next = reflowed(m_nextToWrite, std::move(sources));
            consume(m_nextToWrite, next);
            std::lock_guard lock(m_mutex);
            ++m_nextToWrite;
            m_changed.notify_all();
        }
    } catch (const std::exception &error) {
        fail(error.what());
        throw;
    }
    if (!m_anyGood)
        throw ConvertError("no page could be read: " + m_firstReason);
}

// The source pages go into the flow; the book pages it has made full come
// out compressed, the first of them the cover.
std::vector<EncodedPage> ParallelPages::reflowed(int pageIndex, std::vector<SourcePage> sources)
{
    for (const SourcePage &source : sources)
        m_flow->add(source);
    if (pageIndex == m_pageCount - 1)
        m_flow->finish();
    std::vector<EncodedPage> pages;
    for (RenderedPage &page : m_flow->takePages()) {
        if (m_decoder.rightToLeft())
            page = mirroredPage(page);
        pages.push_back(encodePage(page, m_formats.grey, m_formats.extraJpeg(m_flowPages++)));
        pages.back().words = std::move(page.words);
    }
    return pages;
}

// The flow lays lines out from the left: a book read from right to left
// goes through it mirrored (pagemirror.h).
std::shared_ptr<const RenderedPage> ParallelPages::forTheFlow(RenderedPage page) const
{
    if (m_decoder.rightToLeft())
        page = mirroredPage(page);
    return std::make_shared<const RenderedPage>(std::move(page));
}

// Sized like the page before it (pages of a book are alike), or, when it
// has none, like the first readable page among those decoded ahead, once
// all of them are done, so the size does not depend on the threads' pace.
RenderedPage ParallelPages::placeholderFor(int pageIndex, const std::string &decoderReason)
{
    // A page kept from the decoder has its reason already; the file of any
    // other is read only when a page fails: a sound book never opens it twice.
    const PageDecoder::Refusal refusal = m_decoder.refusal(pageIndex);
    std::string reason;
    if (refusal.kind != DJVU_REFUSED_NONE) {
        reason = describeRefusedPage(pageIndex, refusal.kind, refusal.fileName);
    } else {
        if (!m_fileDamage)
            m_fileDamage = std::make_unique<FileDamage>(m_sourcePath);
        reason = m_fileDamage->describe(pageIndex, m_decoder.pageFile(pageIndex));
    }
    if (m_decoderWords)
        reason += " (" + decoderReason + ")";
    if (m_firstReason.empty())
        m_firstReason = reason;
    ++m_unreadableCount;
    if (m_damageListener)
        m_damageListener(pageIndex, reason);
    PageSize size = m_lastGood;
    const PageFit &fit = m_decoder.fit();
    if (fit.reflows()) {
        // Reflowed pages all have the screen's size.
        size = PageSize { fit.screenWidth, fit.screenHeight, kDefaultDpi };
    } else if (!m_anyGood) {
        size = fit.hasScreen() ? PageSize { fit.screenWidth, fit.screenHeight, kDefaultDpi }
                               : PageSize { kDefaultWidth, kDefaultHeight, kDefaultDpi };
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] {
            const bool aheadTaken = m_nextToDecode >= m_pageCount || m_nextToDecode >= m_nextToWrite + 2 * m_threads;
            return !m_failure.empty() || (m_inFlight == 0 && aheadTaken);
        });
        if (!m_done.empty()) {
            const EncodedPage &first = m_done.begin()->second.front();
            size = PageSize { first.width, first.height, first.dpi };
        }
    }
    return drawPlaceholderPage(pageIndex + 1, size.width, size.height, size.dpi);
}

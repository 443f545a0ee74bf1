#include "parallelpages.h"

#include "converterror.h"
#include "jpegencoder.h"
#include "pagedecoder.h"

#include <thread>
#include <vector>

namespace {

// calibre compresses every picture once more for the book, so this step
// should lose little: quality 85 keeps thin strokes clean.
constexpr int kJpegQuality = 85;

} // namespace

ParallelPages::ParallelPages(PageDecoder &decoder, int pageCount, int threads)
    : m_decoder(decoder)
    , m_pageCount(pageCount)
    , m_threads(threads)
{
}

bool ParallelPages::takePage(int *pageIndex)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] {
        return !m_failure.empty() || m_nextToDecode >= m_pageCount || m_nextToDecode < m_nextToWrite + 2 * m_threads;
    });
    if (!m_failure.empty() || m_nextToDecode >= m_pageCount)
        return false;
    *pageIndex = m_nextToDecode++;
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
        int pageIndex = 0;
        while (takePage(&pageIndex)) {
            RenderedPage rendered = m_decoder.render(pageIndex);
            EncodedPage page = encodeJpeg(rendered, kJpegQuality);
            page.words = std::move(rendered.words);
            std::lock_guard lock(m_mutex);
            m_done.emplace(pageIndex, std::move(page));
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
            EncodedPage next;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_failure.empty() || m_done.contains(m_nextToWrite); });
                if (!m_failure.empty())
                    throw ConvertError(m_failure);
                next = std::move(m_done.extract(m_nextToWrite).mapped());
            }
            consume(next);
            std::lock_guard lock(m_mutex);
            ++m_nextToWrite;
            m_changed.notify_all();
        }
    } catch (const std::exception &error) {
        fail(error.what());
        throw;
    }
}

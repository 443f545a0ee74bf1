/*
 * Worker threads take page indices in order, render and encode each page, and park the result in
 * m_done under its index. run, on the caller's thread, waits for the next index to appear there
 * and hands it over outside the lock. It then advances m_nextToWrite, which lets waiting workers
 * take more pages. The first failure, recorded in m_failure, stops every thread.
 */
#include "parallelpages.h"

#include "converterror.h"
#include "pagedecoder.h"
#include "pageencoding.h"

#include <thread>
#include <vector>

ParallelPages::ParallelPages(PageDecoder &decoder, int pageCount, int threads, bool cover)
    : m_decoder(decoder)
    , m_pageCount(pageCount)
    , m_threads(threads)
    , m_cover(cover)
{
}

bool ParallelPages::takePage(int *pageIndex)
{
    std::unique_lock lock(m_mutex);
    // With 4 threads and the writer at page 10, pages up to 17 may be taken before a worker waits.
    m_changed.wait(lock, [this] {
        return !m_failure.empty() || m_nextToDecode >= m_pageCount || m_nextToDecode < m_nextToWrite + 2 * m_threads;
    });
    // After a failure or past the last page, false sends the worker out of its loop.
    if (!m_failure.empty() || m_nextToDecode >= m_pageCount)
        return false;
    *pageIndex = m_nextToDecode++;
    return true;
}

void ParallelPages::fail(const std::string &reason)
{
    std::lock_guard lock(m_mutex);
    // Only the first reason is kept; later ones are dropped.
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
            EncodedPage page = encodePage(rendered, m_cover && pageIndex == 0);
            page.words = std::move(rendered.words);
            // The lock is taken only after rendering and encoding, so the heavy work runs in
            // parallel.
            std::lock_guard lock(m_mutex);
            m_done.emplace(pageIndex, std::move(page));
            m_changed.notify_all();
        }
    } catch (const std::exception &error) {
        // Any exception ends this worker and becomes the failure that run rethrows as
        // ConvertError.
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
                // Extracting removes the entry, so a page's data lives only until it is consumed.
                next = std::move(m_done.extract(m_nextToWrite).mapped());
            }
            // The consumer runs without the lock, so workers keep storing pages meanwhile.
            consume(next);
            std::lock_guard lock(m_mutex);
            ++m_nextToWrite;
            m_changed.notify_all();
        }
    } catch (const std::exception &error) {
        // A consumer's exception is recorded first, so workers stop taking pages before the
        // jthreads are joined as run exits.
        fail(error.what());
        throw;
    }
}

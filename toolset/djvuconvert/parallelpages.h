#pragma once

#include "encodedpage.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class PageDecoder;

// Decodes and compresses the pages of one document on several threads, all
// through the one open document, and hands them to the caller strictly in
// page order. Work runs at most a few pages ahead of the writer, so memory
// stays bounded on long books.
class ParallelPages {
public:
    using Consumer = std::function<void(const EncodedPage &)>;

    // With cover, the first page also comes as a JPEG (EncodedPage::coverJpeg).
    ParallelPages(PageDecoder &decoder, int pageCount, int threads, bool cover = false);

    // Calls consume for page 0, 1, ... on this thread. Throws ConvertError
    // for the first page that fails; the other threads stop then.
    void run(const Consumer &consume);

private:
    void work();
    bool takePage(int *pageIndex);
    void fail(const std::string &reason);

    PageDecoder &m_decoder;
    const int m_pageCount;
    const int m_threads;
    const bool m_cover;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, EncodedPage> m_done;
    int m_nextToDecode = 0;
    int m_nextToWrite = 0;
    std::string m_failure;
};

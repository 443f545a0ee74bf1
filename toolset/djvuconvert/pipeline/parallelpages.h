#pragma once

#include "encode/encodedpage.h"
#include "encode/pageencoding.h"
#include "reflow/reflowflow.h"
#include "reflow/sourcepage.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FileDamage;
class PageDecoder;

// Decodes and compresses the pages of one document on several threads, all
// through the one open document, and hands them to the caller strictly in
// page order. Work runs at most a few pages ahead of the writer, so memory
// stays bounded on long books. A page whose data cannot be decoded is
// handed on as a placeholder page (placeholderpage.h) of its neighbour's
// size, so every page after it keeps its place. A two-page scan split
// (pagedecoder.h) is handed on as its two pages together.
//
// When the decoder's fit reflows, each thread also takes its page apart
// (pagereading.h); the pages are then laid out in one flow, in page order,
// and each source page hands on the book pages it made full (none, or
// several; the last source page also the rest).
class ParallelPages {
public:
    // pieces: the source page pageIndex (from 0) as the book shows it, in
    // reading order; one page unless it was a two-page scan, or, reflowing,
    // the book pages made full by it.
    using Consumer = std::function<void(int pageIndex, const std::vector<EncodedPage> &pieces)>;
    // Told, just before its placeholder is consumed, which page (from 0)
    // could not be read and why, in plain words (filedamage.h).
    using DamageListener = std::function<void(int pageIndex, const std::string &reason)>;
    // Told on a page's thread, just before the words of a page (from 0)
    // without a text layer are read off its picture.
    using RecognitionListener = std::function<void(int pageIndex)>;

    // Pages are compressed into the formats given (pageencoding.h).
    ParallelPages(
        PageDecoder &decoder, int pageCount, int threads, std::string sourcePath = {}, PageFormats formats = {});
    ~ParallelPages();

    void setDamageListener(DamageListener listener) { m_damageListener = std::move(listener); }
    // Reasons also quote what the decoder said, in parentheses after the
    // plain words; without it they are the plain words alone.
    void setDecoderWords(bool decoderWords) { m_decoderWords = decoderWords; }
    // Pages without a text layer get the words Tesseract reads off them in
    // these languages (Tesseract's names, "deu+eng"); each thread loads its
    // own engine. Without it they stay without words.
    void setRecognition(std::string languages, RecognitionListener listener)
    {
        m_recognitionLanguages = std::move(languages);
        m_recognitionListener = std::move(listener);
    }

    // Calls consume for page 0, 1, ... on this thread. Throws ConvertError
    // for the first page that fails for another reason than its data, and
    // when no page at all could be read; the other threads stop then.
    void run(const Consumer &consume);

    // How many pages were placeholders, once run() has returned.
    int unreadableCount() const { return m_unreadableCount; }
    // The flow the pages were reflowed in, for which book page holds what;
    // null when they were not.
    const ReflowFlow *flow() const { return m_flow.get(); }

private:
    void work();
    bool takePage(int *pageIndex);
    void fail(const std::string &reason);
    RenderedPage placeholderFor(int pageIndex, const std::string &decoderReason);
    std::shared_ptr<const RenderedPage> forTheFlow(RenderedPage page) const;
    std::vector<EncodedPage> reflowed(int pageIndex, std::vector<SourcePage> sources);

    PageDecoder &m_decoder;
    const int m_pageCount;
    const int m_threads;
    const PageFormats m_formats;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::string m_sourcePath;
    std::unique_ptr<FileDamage> m_fileDamage; // made when a page first fails
    DamageListener m_damageListener;
    bool m_decoderWords = false;
    std::string m_recognitionLanguages;
    RecognitionListener m_recognitionListener;
    std::map<int, std::vector<EncodedPage>> m_done;
    std::map<int, std::vector<SourcePage>> m_read; // taken apart for reflowing
    std::unique_ptr<ReflowFlow> m_flow;
    int m_flowPages = 0; // book pages the flow has handed on
    std::map<int, std::string> m_unreadable; // by page, what the decoder said
    struct PageSize {
        int width = 0;
        int height = 0;
        int dpi = 0;
    };
    PageSize m_lastGood;
    bool m_anyGood = false;
    int m_unreadableCount = 0;
    std::string m_firstReason;
    int m_nextToDecode = 0;
    int m_nextToWrite = 0;
    int m_inFlight = 0; // pages taken and not yet decoded or found unreadable
    std::string m_failure;
};

// The reader plug-in: DjVuLibre's decoding API behind our C interface.

#include "plugin/djvuplugin.h"

#include "plugin/indirectfiles.h"
#include "plugin/pagerender.h"
#include "plugin/textlayer.h"

#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One open document, shared by the threads that decode side by side. One
// document rather than one for each thread: DjVuLibre's port caster (in the
// build Debian ships) refuses two threads that look up the same included
// component at once ("recursive opening of the same file"), and each page
// that shares a shape dictionary looks it up when the page is created. So
// pages are created one at a time under this lock, which also guards the
// message queue and the reasons below; decoding (DjVuLibre's own threads)
// and rendering stay parallel.
struct DjvuPluginDocument {
    ddjvu_context_t *context = nullptr;
    ddjvu_document_t *document = nullptr;
    std::mutex lock;
    std::string documentError;
    std::map<const ddjvu_page_t *, std::string> pageErrors;
    // An indirect document's component files, checked before DjVuLibre
    // opens any of them; null for a document in one file.
    std::unique_ptr<IndirectFiles> indirectFiles;
    // How many messages DjVuLibre has posted: a thread waiting for its job
    // sleeps until this moves.
    std::mutex postedLock;
    std::condition_variable postedChanged;
    unsigned long posted = 0;
};

struct DjvuPluginPage {
    DjvuPluginDocument *owner = nullptr;
    ddjvu_page_t *page = nullptr;
    DjvuPageInfo info {};
    int index = 0;
};

namespace {

void setError(char *error, size_t errorSize, const std::string &text)
{
    if (error && errorSize > 0)
        std::snprintf(error, errorSize, "%s", text.c_str());
}

// The decoder's messages may span lines; the converter's reason is one line.
std::string oneLine(const char *text)
{
    std::string line(text);
    for (char &c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}

// DjVuLibre calls this on any of its threads with its queue locked, so it
// takes no lock of ours that is held around a DjVuLibre call.
void onMessagePosted(ddjvu_context_t *, void *closure)
{
    auto *document = static_cast<DjvuPluginDocument *>(closure);
    {
        std::lock_guard guard(document->postedLock);
        ++document->posted;
    }
    document->postedChanged.notify_all();
}

unsigned long postedSoFar(DjvuPluginDocument *document)
{
    std::lock_guard guard(document->postedLock);
    return document->posted;
}

// The decoder reports trouble as messages on the context; keep the first one
// about each page, and about the document, as the reason we give. The caller
// holds document->lock.
void drainMessages(DjvuPluginDocument *document)
{
    while (const ddjvu_message_t *message = ddjvu_message_peek(document->context)) {
        if (message->m_any.tag == DDJVU_ERROR && message->m_error.message) {
            std::string &first
                = message->m_any.page ? document->pageErrors[message->m_any.page] : document->documentError;
            if (first.empty())
                first = oneLine(message->m_error.message);
        }
        ddjvu_message_pop(document->context);
    }
}

// Waits until ready() says so; it is called with document->lock held, after
// the messages so far are taken off the queue. Any waiting thread may take
// the message that another one waits for, so threads sleep on the count of
// posted messages, never in ddjvu_message_wait. The count is read before
// ready(): DjVuLibre changes what it reports before it posts the message
// that tells of it.
template <typename Ready> void waitUntil(DjvuPluginDocument *document, Ready ready)
{
    for (;;) {
        const unsigned long seen = postedSoFar(document);
        {
            std::lock_guard guard(document->lock);
            drainMessages(document);
            if (ready())
                return;
        }
        std::unique_lock wait(document->postedLock);
        document->postedChanged.wait(wait, [&] { return document->posted != seen; });
    }
}

// Waits for a job; true when it ended well.
bool waitForJob(DjvuPluginDocument *document, ddjvu_job_t *job)
{
    ddjvu_status_t status = DDJVU_JOB_NOTSTARTED;
    waitUntil(document, [&] {
        status = ddjvu_job_status(job);
        return status >= DDJVU_JOB_OK;
    });
    return status == DDJVU_JOB_OK;
}

// What the decoder said about the page (nullptr: about the document), else
// about the document, after the fallback text.
std::string reason(DjvuPluginDocument *document, const ddjvu_page_t *page, const std::string &fallback)
{
    std::lock_guard guard(document->lock);
    drainMessages(document);
    std::string said;
    if (const auto found = document->pageErrors.find(page); page && found != document->pageErrors.end())
        said = found->second;
    if (said.empty())
        said = document->documentError;
    return said.empty() ? fallback : fallback + ": " + said;
}

void releasePage(DjvuPluginDocument *document, ddjvu_page_t *page)
{
    std::lock_guard guard(document->lock);
    document->pageErrors.erase(page);
    ddjvu_page_release(page);
}

// A document-wide s-expression (outline, annotations) once DjVuLibre has it;
// the symbols "failed" and "stopped" come back as the empty list. The caller
// releases it with ddjvu_miniexp_release.
template <typename Fetch> miniexp_t fetchExpression(DjvuPluginDocument *document, Fetch fetch)
{
    miniexp_t expression = miniexp_nil;
    waitUntil(document, [&] {
        expression = fetch();
        return expression != miniexp_dummy;
    });
    return miniexp_symbolp(expression) ? miniexp_nil : expression;
}

// Finds the page an outline entry leads to. Targets are "#12" (a page
// number, from 1) or "#" and the id, the name or the title of a page's
// component file, as djvused writes and viewers resolve them.
class PageTargets {
public:
    explicit PageTargets(DjvuPluginDocument *document)
        : m_pageCount(ddjvu_document_get_pagenum(document->document))
    {
        const int files = ddjvu_document_get_filenum(document->document);
        for (int file = 0; file < files; ++file) {
            ddjvu_fileinfo_t info {};
            ddjvu_status_t status = DDJVU_JOB_NOTSTARTED;
            waitUntil(document, [&] {
                status = ddjvu_document_get_fileinfo(document->document, file, &info);
                return status >= DDJVU_JOB_OK;
            });
            if (status != DDJVU_JOB_OK || info.type != 'P' || info.pageno < 0)
                continue;
            const char *names[] = { info.id, info.name, info.title };
            for (int kind = 0; kind < 3; ++kind) {
                if (names[kind] && *names[kind])
                    m_byName[kind].emplace(names[kind], info.pageno);
            }
        }
    }

    // -1 when the target names no page of the document.
    int pageIndex(const char *target) const
    {
        if (!target || target[0] != '#')
            return -1;
        const std::string name(target + 1);
        const bool number = !name.empty() && name.size() <= 9
            && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number && std::stoi(name) >= 1 && std::stoi(name) <= m_pageCount)
            return std::stoi(name) - 1;
        for (const auto &names : m_byName) {
            if (const auto found = names.find(name); found != names.end())
                return found->second;
        }
        return -1;
    }

private:
    int m_pageCount = 0;
    // By id, by name, by title, looked up in that order: ids are unique,
    // titles need not be.
    std::map<std::string, int> m_byName[3];
};

} // namespace

// Metadata keys are looked up whatever their case: "Title", "TITLE" and
// "title" are all the title; the first one the document gives counts.
struct KeyLess {
    bool operator()(const std::string &a, const std::string &b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    }
};

struct DjvuBookInfo {
    std::map<std::string, std::string, KeyLess> metadata;
    std::vector<std::string> titles;
    std::vector<DjvuOutlineEntry> entries;
};

namespace {

// Deep enough for any real book; a deeper (broken) outline ends there
// instead of running the stack out.
constexpr int kMaxOutlineDepth = 64;

// bookmarks is a list of entries ("title" "#target" children...).
void addBookmarks(miniexp_t bookmarks, int level, const PageTargets &targets, DjvuBookInfo *info)
{
    for (; miniexp_consp(bookmarks); bookmarks = miniexp_cdr(bookmarks)) {
        const miniexp_t entry = miniexp_car(bookmarks);
        if (!miniexp_consp(entry))
            continue;
        const char *title = miniexp_stringp(miniexp_car(entry)) ? miniexp_to_str(miniexp_car(entry)) : nullptr;
        const char *target = miniexp_stringp(miniexp_cadr(entry)) ? miniexp_to_str(miniexp_cadr(entry)) : nullptr;
        info->titles.emplace_back(title ? title : "");
        info->entries.push_back(DjvuOutlineEntry { level, targets.pageIndex(target), nullptr });
        if (level < kMaxOutlineDepth)
            addBookmarks(miniexp_cddr(entry), level + 1, targets, info);
    }
}

void readOutline(DjvuPluginDocument *document, DjvuBookInfo *info)
{
    const miniexp_t outline = fetchExpression(document, [&] { return ddjvu_document_get_outline(document->document); });
    if (miniexp_consp(outline) && miniexp_car(outline) == miniexp_symbol("bookmarks"))
        addBookmarks(miniexp_cdr(outline), 1, PageTargets(document), info);
    ddjvu_miniexp_release(document->document, outline);
    for (size_t i = 0; i < info->entries.size(); ++i)
        info->entries[i].title = info->titles[i].c_str();
}

// Document-wide metadata: in a bundled or indirect document, the shared
// annotations that djvused's set-meta writes.
void readMetadata(DjvuPluginDocument *document, DjvuBookInfo *info)
{
    {
        std::lock_guard guard(document->lock);
        if (document->indirectFiles
            && document->indirectFiles->forSharedAnnotations().problem != IndirectFiles::Problem::None)
            return;
    }
    const miniexp_t annotations
        = fetchExpression(document, [&] { return ddjvu_document_get_anno(document->document, 1); });
    if (miniexp_t *keys = ddjvu_anno_get_metadata_keys(annotations)) {
        for (miniexp_t *key = keys; *key; ++key) {
            if (const char *value = ddjvu_anno_get_metadata(annotations, *key))
                info->metadata.emplace(miniexp_to_name(*key), value);
        }
        std::free(keys);
    }
    ddjvu_miniexp_release(document->document, annotations);
}

// A scanned book's blank page often holds nothing but its size: no layer
// at all, which DjVuLibre declines to render and its own ddjvu shows as
// white paper. A page whose layers failed to decode is not blank; the
// decoder has said so about it.
bool isBlankPage(DjvuPluginPage *page)
{
    if (ddjvu_page_get_type(page->page) != DDJVU_PAGETYPE_UNKNOWN)
        return false;
    std::lock_guard guard(page->owner->lock);
    drainMessages(page->owner);
    const auto found = page->owner->pageErrors.find(page->page);
    return found == page->owner->pageErrors.end() || found->second.empty();
}

// The component files an indirect document's index names, before
// DjVuLibre has opened any of them; null for a document in one file.
std::unique_ptr<IndirectFiles> indirectFiles(DjvuPluginDocument *document, const char *utf8Path)
{
    if (ddjvu_document_get_type(document->document) != DDJVU_DOCTYPE_INDIRECT)
        return nullptr;
    std::vector<IndirectFiles::Component> components;
    const int count = ddjvu_document_get_filenum(document->document);
    for (int i = 0; i < count; ++i) {
        ddjvu_fileinfo_t info {};
        if (ddjvu_document_get_fileinfo(document->document, i, &info) != DDJVU_JOB_OK || !info.id)
            continue;
        components.push_back({ info.id, info.name ? info.name : "", info.title ? info.title : "",
            info.type == 'P' ? info.pageno : -1, info.type == 'S' });
    }
    return std::make_unique<IndirectFiles>(std::filesystem::u8path(utf8Path).parent_path(), std::move(components));
}

// What keeps a page from the decoder; the caller holds document->lock.
IndirectFiles::Refusal pageRefusal(DjvuPluginDocument *document, int pageIndex)
{
    return document->indirectFiles ? document->indirectFiles->forPage(pageIndex) : IndirectFiles::Refusal {};
}

} // namespace

extern "C" {

int djvuPluginVersion(void)
{
    return DJVU_PLUGIN_VERSION;
}

DjvuPluginDocument *djvuOpenDocument(const char *utf8Path, char *error, size_t errorSize)
{
    auto *document = new DjvuPluginDocument;
    document->context = ddjvu_context_create("DjVuConvert");
    if (document->context) {
        ddjvu_message_set_callback(document->context, onMessagePosted, document);
        document->document = ddjvu_document_create_by_filename_utf8(document->context, utf8Path, 1);
    }
    if (!document->document) {
        setError(error, errorSize, "cannot open the document");
        djvuCloseDocument(document);
        return nullptr;
    }
    if (!waitForJob(document, ddjvu_document_job(document->document))
        || ddjvu_document_get_pagenum(document->document) < 1) {
        setError(error, errorSize, reason(document, nullptr, "not a readable DjVu document"));
        djvuCloseDocument(document);
        return nullptr;
    }
    document->indirectFiles = indirectFiles(document, utf8Path);
    return document;
}

int djvuPageCount(DjvuPluginDocument *document)
{
    return ddjvu_document_get_pagenum(document->document);
}

int djvuPageFile(DjvuPluginDocument *document, int pageIndex, char *utf8Name, size_t nameSize)
{
    std::lock_guard guard(document->lock);
    if (ddjvu_document_get_type(document->document) != DDJVU_DOCTYPE_INDIRECT)
        return 0;
    const int count = ddjvu_document_get_filenum(document->document);
    for (int i = 0; i < count; ++i) {
        ddjvu_fileinfo_t info {};
        if (ddjvu_document_get_fileinfo(document->document, i, &info) == DDJVU_JOB_OK && info.type == 'P'
            && info.pageno == pageIndex && info.id) {
            return nameSize > 0 && std::snprintf(utf8Name, nameSize, "%s", info.id) < int(nameSize);
        }
    }
    return 0;
}

int djvuPageRefusal(DjvuPluginDocument *document, int pageIndex, char *utf8Name, size_t nameSize)
{
    std::lock_guard guard(document->lock);
    const IndirectFiles::Refusal refusal = pageRefusal(document, pageIndex);
    if (nameSize > 0)
        std::snprintf(utf8Name, nameSize, "%s", refusal.name.c_str());
    switch (refusal.problem) {
    case IndirectFiles::Problem::None:
        break;
    case IndirectFiles::Problem::OutsideFolder:
        return DJVU_REFUSED_OUTSIDE_FOLDER;
    case IndirectFiles::Problem::NotRegular:
        return DJVU_REFUSED_NOT_REGULAR;
    }
    return DJVU_REFUSED_NONE;
}

void djvuCloseDocument(DjvuPluginDocument *document)
{
    if (!document)
        return;
    // DjVuLibre's threads may outlive the document a little; they must not
    // reach the memory freed here.
    if (document->context)
        ddjvu_message_set_callback(document->context, nullptr, nullptr);
    if (document->document)
        ddjvu_document_release(document->document);
    if (document->context)
        ddjvu_context_release(document->context);
    delete document;
}

DjvuPluginPage *djvuOpenPage(
    DjvuPluginDocument *document, int pageIndex, DjvuPageInfo *info, char *error, size_t errorSize)
{
    const std::string which = "page " + std::to_string(pageIndex + 1);
    ddjvu_page_t *page = nullptr;
    {
        std::lock_guard guard(document->lock);
        if (pageRefusal(document, pageIndex).problem != IndirectFiles::Problem::None) {
            setError(error, errorSize, which + " was not given to the decoder");
            return nullptr;
        }
        page = ddjvu_page_create_by_pageno(document->document, pageIndex);
    }
    if (!page) {
        setError(error, errorSize, reason(document, nullptr, which + " cannot be opened"));
        return nullptr;
    }
    // A page whose data is broken may still announce a size; only a fully
    // decoded page counts.
    if (!waitForJob(document, ddjvu_page_job(page)) || ddjvu_page_get_width(page) < 1
        || ddjvu_page_get_height(page) < 1) {
        setError(error, errorSize, reason(document, page, which + " cannot be decoded"));
        releasePage(document, page);
        return nullptr;
    }
    info->width = ddjvu_page_get_width(page);
    info->height = ddjvu_page_get_height(page);
    info->dpi = ddjvu_page_get_resolution(page);
    info->kind = ddjvu_page_get_type(page) == DDJVU_PAGETYPE_BITONAL ? DJVU_PAGE_BITONAL : DJVU_PAGE_PICTURE;
    return new DjvuPluginPage { document, page, *info, pageIndex };
}

int djvuRenderPage(DjvuPluginPage *page, int pixels, const DjvuRect *area, int width, int height, unsigned char *buffer,
    size_t rowBytes, char *error, size_t errorSize)
{
    const DjvuRect part = area ? *area : DjvuRect { 0, 0, page->info.width, page->info.height };
    if (!canRender(page->info, pixels, part, width, height)) {
        setError(error, errorSize, "unsupported rendering request");
        return 0;
    }
    if (renderPagePart(page->page, page->info, pixels, part, width, height, buffer, rowBytes))
        return 1;
    if (isBlankPage(page)) {
        fillWhite(pixels, width, height, buffer, rowBytes);
        return 1;
    }
    setError(error, errorSize, reason(page->owner, page->page, "the page has no image to render"));
    return 0;
}

void djvuClosePage(DjvuPluginPage *page)
{
    if (!page)
        return;
    releasePage(page->owner, page->page);
    delete page;
}

DjvuBookInfo *djvuReadBookInfo(DjvuPluginDocument *document, char *error, size_t errorSize)
{
    try {
        auto info = std::make_unique<DjvuBookInfo>();
        readMetadata(document, info.get());
        readOutline(document, info.get());
        return info.release();
    } catch (const std::exception &exception) {
        setError(error, errorSize, std::string("cannot read the document's outline: ") + exception.what());
        return nullptr;
    }
}

const char *djvuBookMetadata(const DjvuBookInfo *info, const char *key)
{
    const auto found = info->metadata.find(key);
    return found == info->metadata.end() ? nullptr : found->second.c_str();
}

int djvuOutlineSize(const DjvuBookInfo *info)
{
    return int(info->entries.size());
}

const DjvuOutlineEntry *djvuOutlineEntry(const DjvuBookInfo *info, int index)
{
    return index >= 0 && index < int(info->entries.size()) ? &info->entries[size_t(index)] : nullptr;
}

void djvuFreeBookInfo(DjvuBookInfo *info)
{
    delete info;
}

DjvuPageText *djvuReadPageText(DjvuPluginPage *page, char *error, size_t errorSize)
{
    DjvuPluginDocument *document = page->owner;
    const miniexp_t layer = fetchExpression(
        document, [&] { return ddjvu_document_get_pagetext(document->document, page->index, "word"); });
    try {
        // The page's size is that of the page as shown, turned by its
        // rotation; the text keeps the page as scanned.
        auto text = std::make_unique<DjvuPageText>(
            collectPageWords(layer, page->info.width, page->info.height, int(ddjvu_page_get_rotation(page->page))));
        ddjvu_miniexp_release(document->document, layer);
        return text.release();
    } catch (const std::exception &exception) {
        ddjvu_miniexp_release(document->document, layer);
        setError(error, errorSize, std::string("cannot read the page's text: ") + exception.what());
        return nullptr;
    }
}

int djvuPageTextSize(const DjvuPageText *text)
{
    return int(text->words.size());
}

const DjvuTextWord *djvuPageTextWord(const DjvuPageText *text, int index)
{
    return index >= 0 && index < int(text->words.size()) ? &text->words[size_t(index)] : nullptr;
}

void djvuFreePageText(DjvuPageText *text)
{
    delete text;
}

} // extern "C"

#include "decode/bookoutline.h"

#include "common/converterror.h"
#include "decode/booktext.h"

#include <memory>

namespace {

// Blank as the document gives it: such an entry was meant to have no title.
bool isBlank(const char *raw)
{
    const std::string text = raw ? raw : "";
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A date as books give it (BibTeX's year, or a date), when it has one of the
// forms an EPUB takes; anything else is no date.
std::string publicationDate(const char *raw)
{
    const std::string text = raw ? raw : "";
    const auto digits
        = [&](size_t from, size_t count) { return text.find_first_not_of("0123456789", from) >= from + count; };
    const bool year = text.size() >= 4 && digits(0, 4);
    const bool month = text.size() >= 7 && text[4] == '-' && digits(5, 2);
    const bool day = text.size() == 10 && text[7] == '-' && digits(8, 2);
    if (text.size() == 4 && year)
        return text;
    if (text.size() == 7 && year && month)
        return text;
    return year && month && day ? text : std::string();
}

// One outline entry as the document nests it.
struct OutlineNode {
    const DjvuOutlineEntry *entry = nullptr;
    std::vector<OutlineNode> children;
};

// Appends the entries of nodes at level and their children below them. An
// entry with a blank title is left out and its children move up one level. An
// entry that leads to no page of the document (no target, or one that names
// nothing in it) leads where its first child leads, with its children under
// it: a heading such as "Appendix 1" often has no page of its own. Without a
// child it is left out.
void keep(const std::vector<OutlineNode> &nodes, int level, int pageCount, std::vector<BookOutline::Entry> &into)
{
    for (const OutlineNode &node : nodes) {
        if (isBlank(node.entry->title)) {
            keep(node.children, level, pageCount, into);
            continue;
        }
        const size_t at = into.size();
        into.push_back({ level, 0, bookText(node.entry->title) });
        keep(node.children, level + 1, pageCount, into);
        const int pageIndex = node.entry->pageIndex;
        if (pageIndex >= 0 && pageIndex < pageCount)
            into[at].page = pageIndex + 1;
        else if (into.size() > at + 1)
            into[at].page = into[at + 1].page;
        else {
            into.pop_back();
            continue;
        }
        // A title of nothing but characters no book can carry.
        if (isBlankText(into[at].title))
            into[at].title = "Page " + std::to_string(into[at].page);
    }
}

} // namespace

BookOutline BookOutline::read(const PluginLibrary &plugin, DjvuPluginDocument *document, int pageCount)
{
    char error[512] = {};
    const std::unique_ptr<DjvuBookInfo, decltype(plugin.freeBookInfo)> info(
        plugin.readBookInfo(document, error, sizeof error), plugin.freeBookInfo);
    if (!info)
        throw ConvertError(error);
    BookOutline outline;
    outline.title = bookText(plugin.bookMetadata(info.get(), "title"));
    outline.author = bookText(plugin.bookMetadata(info.get(), "author"));
    if (isBlankText(outline.title))
        outline.title.clear();
    if (isBlankText(outline.author))
        outline.author.clear();
    outline.language = bookText(plugin.bookMetadata(info.get(), "language"));
    if (isBlankText(outline.language))
        outline.language = bookText(plugin.bookMetadata(info.get(), "lang"));
    outline.direction = bookText(plugin.bookMetadata(info.get(), "direction"));
    if (isBlankText(outline.direction))
        outline.direction = bookText(plugin.bookMetadata(info.get(), "page-progression-direction"));
    outline.date = publicationDate(plugin.bookMetadata(info.get(), "year"));
    if (outline.date.empty())
        outline.date = publicationDate(plugin.bookMetadata(info.get(), "date"));

    // Nested first, by the levels the document gives (each child one deeper
    // than its parent), so that an entry can look at its children.
    OutlineNode root;
    std::vector<std::pair<int, OutlineNode *>> path;
    const int size = plugin.outlineSize(info.get());
    for (int index = 0; index < size; ++index) {
        const DjvuOutlineEntry *entry = plugin.outlineEntry(info.get(), index);
        if (!entry)
            continue;
        while (!path.empty() && path.back().first >= entry->level)
            path.pop_back();
        OutlineNode &parent = path.empty() ? root : *path.back().second;
        // Only the parent's own children move here, and none of them is on
        // the path any more.
        parent.children.push_back({ entry, {} });
        path.emplace_back(entry->level, &parent.children.back());
    }
    keep(root.children, 1, pageCount, outline.entries);
    return outline;
}

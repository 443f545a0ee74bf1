#include "bookoutline.h"

#include "converterror.h"

#include <memory>

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0.
size_t utf8SequenceLength(const std::string &text, size_t at)
{
    const auto byte = [&](size_t i) { return i < text.size() ? (unsigned char)text[i] : 0u; };
    const unsigned lead = byte(at);
    const auto continuation = [&](size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = byte(at + 1);
        const bool allowed = (lead != 0xE0 || second >= 0xA0) && (lead != 0xED || second < 0xA0);
        return allowed && continuation(at + 1) && continuation(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(at + 1);
        const bool allowed = (lead != 0xF0 || second >= 0x90) && (lead != 0xF4 || second < 0x90);
        return allowed && continuation(at + 1) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

// One record a line, fields split by TAB: those three become spaces. DjVu
// stores UTF-8, but nothing checks it; a stray byte becomes U+FFFD so that
// the file stays valid UTF-8.
std::string cleanText(const char *raw)
{
    const std::string text = raw ? raw : "";
    std::string clean;
    clean.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceLength(text, at);
        if (length == 0) {
            clean += "\xEF\xBF\xBD";
            ++at;
        } else if (text[at] == '\t' || text[at] == '\r' || text[at] == '\n') {
            clean += ' ';
            ++at;
        } else {
            clean.append(text, at, length);
            at += length;
        }
    }
    return clean;
}

bool isBlank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A date as books give it (BibTeX's year, or a date), when it has one of the
// forms an EPUB takes; anything else is no date.
std::string publicationDate(const char *raw)
{
    const std::string text = raw ? raw : "";
    const auto digits = [&](size_t from, size_t count) {
        return text.find_first_not_of("0123456789", from) >= from + count;
    };
    const bool year = text.size() >= 4 && digits(0, 4);
    const bool month = text.size() >= 7 && text[4] == '-' && digits(5, 2);
    const bool day = text.size() == 10 && text[7] == '-' && digits(8, 2);
    if (text.size() == 4 && year)
        return text;
    if (text.size() == 7 && year && month)
        return text;
    return year && month && day ? text : std::string();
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
    outline.title = cleanText(plugin.bookMetadata(info.get(), "title"));
    outline.author = cleanText(plugin.bookMetadata(info.get(), "author"));
    if (isBlank(outline.title))
        outline.title.clear();
    if (isBlank(outline.author))
        outline.author.clear();
    outline.language = cleanText(plugin.bookMetadata(info.get(), "language"));
    if (isBlank(outline.language))
        outline.language = cleanText(plugin.bookMetadata(info.get(), "lang"));
    outline.direction = cleanText(plugin.bookMetadata(info.get(), "direction"));
    if (isBlank(outline.direction))
        outline.direction = cleanText(plugin.bookMetadata(info.get(), "page-progression-direction"));
    outline.date = publicationDate(plugin.bookMetadata(info.get(), "year"));
    if (outline.date.empty())
        outline.date = publicationDate(plugin.bookMetadata(info.get(), "date"));

    // The levels of the entries above the current one, as the document has
    // them, and whether each was kept: an entry's level in the file counts
    // only the kept ones. Never the whole outline is lost for one bad entry.
    struct Ancestor {
        int level;
        bool kept;
    };
    std::vector<Ancestor> ancestors;
    const int size = plugin.outlineSize(info.get());
    for (int index = 0; index < size; ++index) {
        const DjvuOutlineEntry *entry = plugin.outlineEntry(info.get(), index);
        if (!entry)
            continue;
        while (!ancestors.empty() && ancestors.back().level >= entry->level)
            ancestors.pop_back();
        int level = 1;
        for (const Ancestor &ancestor : ancestors)
            level += ancestor.kept ? 1 : 0;
        std::string title = cleanText(entry->title);
        const bool kept = entry->pageIndex >= 0 && entry->pageIndex < pageCount && !isBlank(title);
        if (kept)
            outline.entries.push_back(Entry { level, entry->pageIndex + 1, std::move(title) });
        ancestors.push_back(Ancestor { entry->level, kept });
    }
    return outline;
}

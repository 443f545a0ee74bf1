/*
 * Writes and reads DjVuConvert's info file. bookInfoText joins the records in a fixed order, and
 * readBookInfo takes them back: readWholeFile loads the whole file, a byte order mark is dropped,
 * and each LF-ended line is sorted by the text before its first TAB. Entry fields go through
 * parseEntry and parseNumber. A later record of the same kind replaces an earlier one, and every
 * failure is thrown as InfoFileError.
 */
#include "protocol/bookinfo.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

[[noreturn]] void throwUnreadable(const std::filesystem::path &path)
{
    // errno is saved first, because building the message may change it.
    const int error = errno;
    throw InfoFileError("cannot read the info file " + path.string() + ": " + std::strerror(error));
}

std::string readWholeFile(const std::filesystem::path &path)
{
    // stdio rather than streams: a folder given for the file opens, and only
    // the read says it cannot be read; streams take that for an empty file.
#ifdef _WIN32
    const std::unique_ptr<FILE, int (*)(FILE *)> file(_wfopen(path.c_str(), L"rb"), std::fclose);
#else
    const std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "rb"), std::fclose);
#endif
    if (!file)
        throwUnreadable(path);
    std::string contents;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        contents.append(buffer, got);
    // fread returns 0 both at the end and on an error; ferror tells the two apart, so a folder
    // throws instead of reading as empty.
    if (std::ferror(file.get()))
        throwUnreadable(path);
    return contents;
}

template <typename Number> bool parseNumber(std::string_view text, Number *value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    // The end must reach the text's end, so "12a" or "3 " is refused, not cut short.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// LEVEL<TAB>PAGE<TAB>TITLE, the title running to the end of the line.
BookInfo::Entry parseEntry(std::string_view fields, int lineNumber, const std::filesystem::path &path)
{
    const size_t levelEnd = fields.find('\t');
    // Without a first TAB, pageEnd stays npos and the check below throws. For "2\t15\tPreface",
    // levelEnd is 1 and pageEnd is 4, giving level 2, page 15 and the title "Preface".
    const size_t pageEnd = levelEnd == std::string_view::npos ? levelEnd : fields.find('\t', levelEnd + 1);
    BookInfo::Entry entry;
    // The level must be at least 1; the page is not checked against any range here.
    if (pageEnd == std::string_view::npos || !parseNumber(fields.substr(0, levelEnd), &entry.level) || entry.level < 1
        || !parseNumber(fields.substr(levelEnd + 1, pageEnd - levelEnd - 1), &entry.page))
        throw InfoFileError("malformed outline entry on line " + std::to_string(lineNumber) + " of " + path.string());
    entry.title = std::string(fields.substr(pageEnd + 1));
    return entry;
}

} // namespace

std::string bookInfoText(const BookInfo &info)
{
    std::string text;
    if (!info.title.empty())
        text += "title\t" + info.title + '\n';
    if (!info.author.empty())
        text += "author\t" + info.author + '\n';
    // Written even when empty, as "language" and a TAB.
    text += "language\t" + info.language + '\n';
    if (!info.date.empty())
        text += "date\t" + info.date + '\n';
    for (const BookInfo::Entry &entry : info.entries)
        text += "entry\t" + std::to_string(entry.level) + '\t' + std::to_string(entry.page) + '\t' + entry.title + '\n';
    return text;
}

BookInfo readBookInfo(const std::filesystem::path &path)
{
    const std::string contents = readWholeFile(path);
    BookInfo info;
    std::string_view rest(contents);
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    // Skipped and unknown lines are counted too, so an error names the file's own line.
    for (int lineNumber = 1; !rest.empty(); ++lineNumber) {
        const size_t lineEnd = rest.find('\n');
        std::string_view line = rest.substr(0, lineEnd);
        // A last line without LF is still read, and a final LF leaves no extra empty line.
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const size_t kindEnd = line.find('\t');
        const std::string_view kind = line.substr(0, kindEnd);
        // A line without a TAB has empty fields: a bare "entry" line then throws in parseEntry.
        const std::string fields(kindEnd == std::string_view::npos ? std::string_view() : line.substr(kindEnd + 1));
        if (kind == "title")
            info.title = fields;
        else if (kind == "author")
            info.author = fields;
        else if (kind == "language")
            info.language = fields;
        else if (kind == "date")
            info.date = fields;
        else if (kind == "entry")
            info.entries.push_back(parseEntry(fields, lineNumber, path));
    }
    return info;
}

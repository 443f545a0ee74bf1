/*
 * Builds and parses the progress lines described in the header. Each builder joins a fixed prefix,
 * decimal numbers and fixed separators. parseDjVuConvertLine recognises a line by the same prefix
 * constants and reads the numbers back, so a built line parses to the values it was built from.
 * Book page lines go to their own parser, and a recognising line is cut down to its trailing page
 * part so it can reuse the page-done reading.
 */
#include "protocol/djvuconvertoutput.h"

#include <charconv>

namespace {

// Shared by the builders and the parser, so one edit changes both sides; "recognising page " must
// keep ending in this text, because the parser slices off only what comes before it.
constexpr std::string_view PagePrefix = "page ";
constexpr std::string_view PageSeparator = " of ";
constexpr std::string_view DamagedPrefix = "damaged page ";
constexpr std::string_view DamagedSeparator = ": ";
constexpr std::string_view WrittenPrefix = "pages written: ";
constexpr std::string_view RecognisingPrefix = "recognising page ";
constexpr std::string_view BookPagePrefix = "book page ";
// This differs from the singular form at "s" versus a space, so a line starts with at most one of
// the two.
constexpr std::string_view SourcePagesSeparator = ": source pages ";
constexpr std::string_view SourcePageSeparator = ": source page ";

// Decimal digits and nothing else.
std::optional<int> number(std::string_view text)
{
    // Checked before from_chars, which would accept a leading minus; "-3", " 3" and "" are all
    // refused here.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value beyond int range sets an error, and trailing text leaves end short; "12a" stops at
    // "a" and is refused.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string pageDoneLine(int page, int pageCount)
{
    return std::string(PagePrefix) + std::to_string(page) + std::string(PageSeparator) + std::to_string(pageCount);
}

std::string damagedPageLine(int page, std::string_view reason)
{
    return std::string(DamagedPrefix) + std::to_string(page) + std::string(DamagedSeparator) + std::string(reason);
}

std::string pagesWrittenLine(int count)
{
    return std::string(WrittenPrefix) + std::to_string(count);
}

std::string recognisingPageLine(int page, int pageCount)
{
    return std::string(RecognisingPrefix) + std::to_string(page) + std::string(PageSeparator)
        + std::to_string(pageCount);
}

std::string bookPageLine(int page, int firstSource, int lastSource)
{
    const std::string prefix = std::string(BookPagePrefix) + std::to_string(page);
    // One source page gives the singular form: bookPageLine(2, 4, 4) gives "book page 2: source
    // page 4", and (2, 4, 6) gives "... source pages 4-6". The parser reads the singular back with
    // last equal to first.
    if (firstSource == lastSource)
        return prefix + std::string(SourcePageSeparator) + std::to_string(firstSource);
    return prefix + std::string(SourcePagesSeparator) + std::to_string(firstSource) + '-' + std::to_string(lastSource);
}

namespace {

// "book page K: source pages A-B" or "book page K: source page A", B not
// before A.
std::optional<DjVuConvertLine> parseBookPageLine(std::string_view line)
{
    const std::string_view rest = line.substr(BookPagePrefix.size());
    const size_t separator = rest.find(": ");
    const std::optional<int> page = number(rest.substr(0, separator));
    if (separator == std::string_view::npos || !page)
        return std::nullopt;
    // Keeps the ": " so that both separator constants, which start with it, can be matched in
    // full.
    std::string_view sources = rest.substr(separator);
    std::optional<int> first;
    std::optional<int> last;
    // For "book page 3: source pages 5-7" this gives first 5 and last 7; "5-" or "-7" fail because
    // an empty number is refused.
    if (sources.starts_with(SourcePagesSeparator)) {
        sources = sources.substr(SourcePagesSeparator.size());
        const size_t dash = sources.find('-');
        if (dash == std::string_view::npos)
            return std::nullopt;
        first = number(sources.substr(0, dash));
        last = number(sources.substr(dash + 1));
    } else if (sources.starts_with(SourcePageSeparator)) {
        first = number(sources.substr(SourcePageSeparator.size()));
        last = first;
    }
    // This also rejects source text that matches neither form, since first stays empty; "7-5" is
    // refused as going backwards.
    if (!first || !last || *last < *first)
        return std::nullopt;
    DjVuConvertLine parsed;
    parsed.kind = DjVuConvertLine::Kind::BookPage;
    parsed.number = *page;
    parsed.firstSource = *first;
    parsed.lastSource = *last;
    return parsed;
}

} // namespace

std::optional<DjVuConvertLine> parseDjVuConvertLine(std::string_view line)
{
    if (line.starts_with(BookPagePrefix))
        return parseBookPageLine(line);
    DjVuConvertLine parsed;
    // "recognising page N of M" is read as the "page N of M" it ends with.
    const bool recognising = line.starts_with(RecognisingPrefix);
    if (recognising)
        line = line.substr(RecognisingPrefix.size() - PagePrefix.size());
    if (line.starts_with(DamagedPrefix)) {
        const std::string_view rest = line.substr(DamagedPrefix.size());
        const size_t separator = rest.find(DamagedSeparator);
        const std::optional<int> page = number(rest.substr(0, separator));
        if (separator == std::string_view::npos || !page)
            return std::nullopt;
        parsed.kind = DjVuConvertLine::Kind::DamagedPage;
        parsed.number = *page;
        // Everything after the first ": " is the reason, taken as it is and possibly empty; a
        // later ": " stays in it.
        parsed.reason = std::string(rest.substr(separator + DamagedSeparator.size()));
        return parsed;
    }
    if (line.starts_with(WrittenPrefix)) {
        const std::optional<int> count = number(line.substr(WrittenPrefix.size()));
        if (!count)
            return std::nullopt;
        parsed.kind = DjVuConvertLine::Kind::PagesWritten;
        parsed.number = *count;
        return parsed;
    }
    if (line.starts_with(PagePrefix)) {
        const std::string_view rest = line.substr(PagePrefix.size());
        const size_t separator = rest.find(PageSeparator);
        if (separator == std::string_view::npos)
            return std::nullopt;
        const std::optional<int> page = number(rest.substr(0, separator));
        const std::optional<int> count = number(rest.substr(separator + PageSeparator.size()));
        if (!page || !count)
            return std::nullopt;
        // The same remaining text yields Recognising or PageDone depending only on the prefix
        // removed above.
        parsed.kind = recognising ? DjVuConvertLine::Kind::Recognising : DjVuConvertLine::Kind::PageDone;
        parsed.number = *page;
        parsed.pageCount = *count;
        return parsed;
    }
    return std::nullopt;
}

/*
 * Checks, before the decoder sees them, every file that a page or the shared annotations of an
 * indirect document needs. forPage and forSharedAnnotations find the component and start forFile,
 * which first tests the file's own name and kind, then reads its INCL chunks and recurses into
 * each file they resolve to. The first refusal found ends the walk. A visited set shared across
 * one walk stops include cycles, while m_includes keeps each file's INCL names across walks so
 * that each file is parsed at most once.
 */
#include "plugin/indirectfiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

uint32_t bigEndian32(const unsigned char *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// IFF chunk ids whose body holds further chunks rather than data.
bool isComposite(const unsigned char *id)
{
    for (const char *composite : { "FORM", "LIST", "PROP", "CAT " }) {
        if (std::memcmp(id, composite, 4) == 0)
            return true;
    }
    return false;
}

// An INCL chunk names the included file; the decoder drops line breaks
// around the name.
std::string includedName(std::string text)
{
    // For example "\nname.djvu\n" gives "name.djvu"; a text made only of line breaks gives an
    // empty name.
    const size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos)
        return {};
    text.erase(0, first);
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
}

// The names of the INCL chunks at the top level of the file's composite
// chunk, where the decoder looks for them; the walk ends where the
// composite or the file does, whichever comes first.
std::vector<std::string> readIncludes(const std::filesystem::path &path)
{
    std::vector<std::string> names;
    std::error_code error;
    // The size is taken first so that readAt refuses any read past the end instead of relying on
    // the stream to fail.
    const uint64_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file)
        return names;
    const auto readAt = [&](uint64_t offset, void *buffer, size_t length) {
        if (offset + length > size)
            return false;
        // A failed earlier read leaves failbit set, which would make the next seekg and read fail
        // too.
        file.clear();
        file.seekg(std::streamoff(offset));
        return bool(file.read(static_cast<char *>(buffer), std::streamsize(length)));
    };
    unsigned char head[12] = {};
    uint64_t offset = 0;
    // The "AT&T" magic is optional; without it the composite chunk starts at offset 0.
    if (readAt(0, head, 4) && std::memcmp(head, "AT&T", 4) == 0)
        offset = 4;
    if (!readAt(offset, head, sizeof head) || !isComposite(head))
        return names;
    // The stored length counts from after the 8-byte chunk header; clamping to the file size keeps
    // a too-large length from sending the walk past the file's end.
    const uint64_t end = std::min<uint64_t>(size, offset + 8 + bigEndian32(head + 4));
    constexpr uint32_t kLongestName = 4096;
    // Children start after the 8-byte header and the 4-byte form type.
    for (uint64_t at = offset + 12; at + 8 <= end;) {
        unsigned char chunk[8] = {};
        if (!readAt(at, chunk, sizeof chunk))
            break;
        const uint32_t length = bigEndian32(chunk + 4);
        if (std::memcmp(chunk, "INCL", 4) == 0) {
            // A longer name is truncated to kLongestName bytes rather than read whole.
            std::string text(std::min(length, kLongestName), '\0');
            if (readAt(at + 8, text.data(), text.size()))
                names.push_back(includedName(text));
        }
        // Chunks are padded to an even length, so a 5-byte chunk advances 8 + 5 + 1 = 14 bytes;
        // the 64-bit sum cannot wrap.
        at += 8 + uint64_t(length) + (length & 1);
    }
    return names;
}

} // namespace

IndirectFiles::IndirectFiles(std::filesystem::path folder, std::vector<Component> components)
    : m_folder(std::move(folder))
    , m_components(std::move(components))
{
}

bool IndirectFiles::hasFolderPart(const std::string &name)
{
    return name == ".." || name.find_first_of("/\\:") != std::string::npos;
}

IndirectFiles::Refusal IndirectFiles::forPage(int pageIndex)
{
    const auto page = std::find_if(m_components.begin(), m_components.end(),
        [pageIndex](const Component &component) { return component.pageIndex == pageIndex; });
    std::set<std::string> visited;
    return page == m_components.end() ? Refusal {} : forFile(page->id, visited);
}

IndirectFiles::Refusal IndirectFiles::forSharedAnnotations()
{
    const auto shared = std::find_if(m_components.begin(), m_components.end(),
        [](const Component &component) { return component.sharedAnnotations; });
    std::set<std::string> visited;
    return shared == m_components.end() ? Refusal {} : forFile(shared->id, visited);
}

IndirectFiles::Refusal IndirectFiles::forFile(const std::string &id, std::set<std::string> &visited)
{
    // A file already walked gives no refusal, which ends cycles and skips duplicate targets.
    if (!visited.insert(id).second)
        return {};
    if (const Refusal own = byNameAndKind(id); own.problem != Problem::None)
        return own;
    for (const std::string &included : includedFiles(id)) {
        // As the decoder resolves an INCL chunk: the files the index knows
        // by that id, name or title, else a file of that name beside the
        // index.
        std::vector<std::string> targets;
        for (const Component &component : m_components) {
            if (component.id == included || component.name == included || component.title == included)
                targets.push_back(component.id);
        }
        // When no component matches, the name itself is checked as a file beside the index, so
        // byNameAndKind still refuses a folder part in it.
        if (targets.empty())
            targets.push_back(included);
        for (const std::string &target : targets) {
            if (const Refusal refusal = forFile(target, visited); refusal.problem != Problem::None)
                return refusal;
        }
    }
    return {};
}

IndirectFiles::Refusal IndirectFiles::byNameAndKind(const std::string &id) const
{
    if (hasFolderPart(id))
        return { Problem::OutsideFolder, id };
    std::error_code error;
    // Index names are UTF-8, hence u8path.
    const std::filesystem::file_status status = std::filesystem::status(m_folder / std::filesystem::u8path(id), error);
    // A missing or unreachable file is the decoder's to report: it cannot
    // open it either.
    if (error || status.type() == std::filesystem::file_type::not_found)
        return {};
    if (status.type() != std::filesystem::file_type::regular)
        return { Problem::NotRegular, id };
    return {};
}

std::vector<std::string> IndirectFiles::includedFiles(const std::string &id)
{
    auto found = m_includes.find(id);
    // Only the first request for an id reads the file; later ones return the cached names.
    if (found == m_includes.end())
        found = m_includes.emplace(id, readIncludes(m_folder / std::filesystem::u8path(id))).first;
    return found->second;
}

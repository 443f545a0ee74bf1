/*
 * Locates damage in a DjVu file by walking its IFF chunks itself. The constructor reads the header
 * and records each page component: one at byte 4 for a single page, or one per directory offset
 * for a bundled document. firstBadChunk walks one FORM to the first chunk that does not parse. The
 * describe functions turn that into a one-line message naming a page or a byte. Every read goes
 * through read, which refuses any range past the file's size.
 */
#include "filedamage.h"

#include <cstring>
#include <system_error>

namespace {

uint32_t bigEndian32(const unsigned char *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// IFF chunk names are four printable ASCII characters.
bool isChunkName(const unsigned char *name)
{
    for (int i = 0; i < 4; ++i) {
        if (name[i] < 0x20 || name[i] > 0x7E)
            return false;
    }
    return true;
}

} // namespace

FileDamage::FileDamage(const std::filesystem::path &path)
    : m_file(path, std::ios::binary)
    , m_folder(path.parent_path())
{
    std::error_code error;
    m_size = std::filesystem::file_size(path, error);
    // With the size unknown it stays 0, so every later read fails and no pages are recorded.
    if (error)
        m_size = 0;
    unsigned char head[16] = {};
    if (!read(0, head, sizeof head) || std::memcmp(head, "AT&TFORM", 8) != 0)
        return;
    if (std::memcmp(head + 12, "DJVU", 4) == 0) {
        m_pages.push_back(Component { 4, true });
        m_singlePage = true;
        return;
    }
    // A bundled document: FORM:DJVM, then DIRM with a flags byte (the high
    // bit set when bundled), the component count and one offset for each.
    unsigned char directory[11] = {};
    if (std::memcmp(head + 12, "DJVM", 4) != 0 || !read(16, directory, sizeof directory)
        || std::memcmp(directory, "DIRM", 4) != 0 || !(directory[8] & 0x80))
        return;
    // The directory starts at byte 16: name, length, flags at 24, count at 25 and 26, so the
    // offsets begin at 16 + 11 = 27.
    const int components = directory[9] << 8 | directory[10];
    std::vector<unsigned char> offsets(size_t(components) * 4);
    if (!read(27, offsets.data(), offsets.size()))
        return;
    for (int i = 0; i < components; ++i) {
        const uint64_t offset = bigEndian32(&offsets[size_t(i) * 4]);
        unsigned char form[12] = {};
        // Past the end its kind is unknown; most components are pages.
        const bool known = read(offset, form, sizeof form) && std::memcmp(form, "FORM", 4) == 0;
        // Components known to be something other than FORM:DJVU are left out, so m_pages holds
        // pages only.
        if (!known || std::memcmp(form + 8, "DJVU", 4) == 0)
            m_pages.push_back(Component { offset, true });
    }
}

bool FileDamage::read(uint64_t offset, void *buffer, size_t size) const
{
    if (offset + size > m_size)
        return false;
    // An earlier failed read leaves eof or fail set, which would make this seek and read fail too.
    m_file.clear();
    m_file.seekg(std::streamoff(offset));
    return bool(m_file.read(static_cast<char *>(buffer), std::streamsize(size)));
}

uint64_t FileDamage::firstBadChunk(uint64_t offset) const
{
    unsigned char form[12] = {};
    if (!read(offset, form, sizeof form))
        return offset;
    // A FORM's length counts from after its 8-byte header; a form that claims to reach past the
    // file is reported as cut off at the file's end.
    const uint64_t end = offset + 8 + bigEndian32(form + 4);
    if (end > m_size)
        return m_size;
    for (uint64_t at = offset + 12; at + 8 <= end;) {
        unsigned char chunk[8] = {};
        if (!read(at, chunk, sizeof chunk) || !isChunkName(chunk))
            return at;
        const uint64_t next = at + 8 + bigEndian32(chunk + 4);
        if (next > end)
            return at;
        // Example: a chunk at 12 with length 5 ends at 25, so the next one is read at 26.
        at = next + (next & 1); // chunks start on even offsets
    }
    // 0 means every chunk parsed; callers test the result for nonzero.
    return 0;
}

std::string FileDamage::describe(int pageIndex, const std::string &pageFile) const
{
    if (!pageFile.empty())
        return describePageFile(pageIndex, pageFile);
    const std::string page = "page " + std::to_string(pageIndex + 1) + " is damaged";
    if (pageIndex < 0 || size_t(pageIndex) >= m_pages.size())
        return page;
    const uint64_t offset = m_pages[size_t(pageIndex)].offset;
    unsigned char form[8] = {};
    // A page form running past the file means the file was cut short, so the message names the
    // file's end rather than the page.
    if (!read(offset, form, sizeof form) || offset + 8 + bigEndian32(form + 4) > m_size)
        return "the file is damaged from byte " + std::to_string(m_size);
    const uint64_t bad = firstBadChunk(offset);
    return bad ? page + " from byte " + std::to_string(bad) : page;
}

std::string FileDamage::describePageFile(int pageIndex, const std::string &name) const
{
    const std::string file = "the file " + name + " of page " + std::to_string(pageIndex + 1);
    // Page files of an indirect document are looked for beside the main file, with the name taken
    // as UTF-8.
    const std::filesystem::path path = m_folder / std::filesystem::u8path(name);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return file + (error ? " cannot be opened" : " is missing");
    // The page file is examined as its own document; m_singlePage is set only when it is a
    // FORM:DJVU.
    const FileDamage own(path);
    if (own.m_size == 0)
        return file + " is empty";
    if (!own.m_singlePage)
        return file + " is not a DjVu page";
    if (const uint64_t bad = own.firstBadChunk(4))
        return file + " is damaged from byte " + std::to_string(bad);
    return file + " is damaged";
}

std::string FileDamage::describeDocument() const
{
    unsigned char head[16] = {};
    if (!read(0, head, sizeof head) || std::memcmp(head, "AT&TFORM", 8) != 0)
        return {};
    const auto damagedFrom = [](uint64_t at) { return "the file is damaged from byte " + std::to_string(at); };
    // A top-level form of any other kind means the damage starts at its kind field, byte 12.
    const bool known = std::memcmp(head + 12, "DJVU", 4) == 0 || std::memcmp(head + 12, "DJVM", 4) == 0
        || std::memcmp(head + 12, "DJVI", 4) == 0;
    if (!known)
        return damagedFrom(12);
    if (const uint64_t bad = firstBadChunk(4))
        return damagedFrom(bad);
    // A page whose FORM header cannot fit in the file means the file was cut short.
    for (const Component &page : m_pages) {
        if (page.offset + 12 > m_size)
            return damagedFrom(m_size);
    }
    return {};
}

/*
 * Turns a failure to decode a DjVu page or document into a line a reader can act on, by reading
 * the file's IFF structure itself. The constructor finds where each page's FORM starts: either the
 * lone form at byte 4, or the DJVU components that a bundled document's directory lists. describe,
 * describePageFile and describeDocument then walk those forms chunk by chunk with firstBadChunk,
 * and report the byte where the structure breaks or that the file ends too soon. Every file name
 * in these messages passes through printableFileName.
 */
#include "decode/filedamage.h"

#include "plugin/djvuplugin.h"

#include <cstring>
#include <system_error>

namespace {

// 930611 as "930,611": a length in bytes is read at a glance.
std::string groupedNumber(uint64_t number)
{
    std::string digits = std::to_string(number);
    // Commas go in from the right, three digits at a time: for "1234567" the loop inserts at 4 and
    // then at 1, giving "1,234,567".
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// Where a file goes wrong; at its very end it was cut short (a download or
// a copy that stopped early), which says more than a byte number.
std::string fileDamagedFrom(const std::string &file, uint64_t at, uint64_t size)
{
    // A break at or past the end means the bytes ran out rather than went wrong, so the size is
    // given instead of an offset.
    if (at >= size)
        return file + " is cut short after " + groupedNumber(size) + " bytes";
    return file + " is damaged from byte " + std::to_string(at);
}

// The UTF-8 sequence of a character that would break or hide the line:
// C1 controls, the line and paragraph separators. 0 for any other.
size_t controlSequence(const std::string &text, size_t at)
{
    const auto byte = [&](size_t i) { return i < text.size() ? (unsigned char)(text[i]) : 0; };
    // C2 80..9F encode U+0080..U+009F; E2 80 A8 and A9 encode U+2028 and U+2029.
    if (byte(at) == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F)
        return 2;
    if (byte(at) == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9))
        return 3;
    return 0;
}

// How long the valid UTF-8 character at is; 0 when the byte starts none.
size_t utf8Length(const std::string &text, size_t at)
{
    const auto byte = [&](size_t i) { return i < text.size() ? (unsigned char)(text[i]) : 0; };
    const unsigned char lead = byte(at);
    // The lead byte alone sets the length; then only the following bytes are checked, each needing
    // 10 as its top two bits.
    const size_t length = lead < 0x80  ? 1
        : lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                       : 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

std::string hexEscape(unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    // The high and low nibble each become one lowercase digit, so byte 0x1B gives "\x1b".
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
}

} // namespace

// As GNU tools quote names, so that no name can pass for a progress line
// of its own.
std::string printableFileName(const std::string &name)
{
    std::string quoted;
    bool plain = true;
    for (size_t at = 0; at < name.size();) {
        const unsigned char byte = (unsigned char)(name[at]);
        const size_t length = utf8Length(name, at);
        if (byte == '\n' || byte == '\r' || byte == '\t') {
            quoted += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : "\\t";
            plain = false;
            ++at;
        } else if (byte < 0x20 || byte == 0x7F || length == 0) {
            quoted += hexEscape(byte);
            plain = false;
            ++at;
        } else if (const size_t control = controlSequence(name, at)) {
            for (size_t i = 0; i < control; ++i)
                quoted += hexEscape((unsigned char)(name[at + i]));
            plain = false;
            at += control;
        } else {
            if (byte == '\\' || byte == '\'')
                quoted += '\\';
            quoted.append(name, at, length);
            at += length;
        }
    }
    // A name with nothing escaped comes back unchanged; otherwise it is wrapped in single quotes,
    // with a newline spelled as the two characters \n.
    return plain ? name : "'" + quoted + "'";
}

std::string describeRefusedPage(int pageIndex, int refusal, const std::string &fileName)
{
    if (refusal == DJVU_REFUSED_OUTSIDE_FOLDER)
        return "the page file name " + printableFileName(fileName) + " leaves the document's folder";
    return "the file " + printableFileName(fileName) + " of page " + std::to_string(pageIndex + 1)
        + " is not a regular file";
}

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

// m_folder is kept even when the file cannot be opened, because describePageFile resolves page
// file names against it.
FileDamage::FileDamage(const std::filesystem::path &path)
    : m_folder(path.parent_path())
{
    // Only a regular file is opened: a FIFO would block the open for ever.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    m_file.open(path, std::ios::binary);
    // A size that cannot be read counts as 0, so every later read fails.
    m_size = std::filesystem::file_size(path, error);
    if (error)
        m_size = 0;
    unsigned char head[16] = {};
    if (!read(0, head, sizeof head) || std::memcmp(head, "AT&TFORM", 8) != 0)
        return;
    if (std::memcmp(head + 12, "DJVU", 4) == 0) {
        // A single-page file's only component is its outer FORM, right after the four-byte magic.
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
    // This is a big-endian count: bytes 0x01 and 0x2C give 300 components, whose offsets fill
    // 1,200 bytes from byte 27.
    const int components = directory[9] << 8 | directory[10];
    std::vector<unsigned char> offsets(size_t(components) * 4);
    if (!read(27, offsets.data(), offsets.size()))
        return;
    for (int i = 0; i < components; ++i) {
        const uint64_t offset = bigEndian32(&offsets[size_t(i) * 4]);
        unsigned char form[12] = {};
        // Past the end its kind is unknown; most components are pages.
        const bool known = read(offset, form, sizeof form) && std::memcmp(form, "FORM", 4) == 0;
        // Only DJVU forms and forms that cannot be read are kept, so components such as DJVI
        // dictionaries take no slot in m_pages.
        if (!known || std::memcmp(form + 8, "DJVU", 4) == 0)
            m_pages.push_back(Component { offset, true });
    }
}

bool FileDamage::read(uint64_t offset, void *buffer, size_t size) const
{
    // Any range that reaches past the file's size is refused before the seek; with m_size 0, every
    // read fails.
    if (offset + size > m_size)
        return false;
    // Clearing the stream's state lets this seek work after an earlier read hit the end.
    m_file.clear();
    m_file.seekg(std::streamoff(offset));
    return bool(m_file.read(static_cast<char *>(buffer), std::streamsize(size)));
}

uint64_t FileDamage::firstBadChunk(uint64_t offset) const
{
    unsigned char form[12] = {};
    if (!read(offset, form, sizeof form))
        return offset;
    // The length counts from byte 8 of the header: a form at 4 with length 100 ends at 112, and
    // its first chunk header is at 16.
    const uint64_t end = offset + 8 + bigEndian32(form + 4);
    // A form longer than the file means the file was cut short, so the file's size comes back; the
    // callers word that as cut short.
    if (end > m_size)
        return m_size;
    for (uint64_t at = offset + 12; at + 8 <= end;) {
        unsigned char chunk[8] = {};
        if (!read(at, chunk, sizeof chunk) || !isChunkName(chunk))
            return at;
        const uint64_t next = at + 8 + bigEndian32(chunk + 4);
        if (next > end)
            return at;
        at = next + (next & 1); // chunks start on even offsets
    }
    // 0 means every chunk header was readable, had a printable name and fitted inside the form.
    return 0;
}

std::string FileDamage::describe(int pageIndex, const std::string &pageFile) const
{
    if (!pageFile.empty())
        return describePageFile(pageIndex, pageFile);
    const std::string page = "page " + std::to_string(pageIndex + 1) + " is damaged";
    // A page that the constructor did not find is named by its number alone.
    if (pageIndex < 0 || size_t(pageIndex) >= m_pages.size())
        return page;
    const uint64_t offset = m_pages[size_t(pageIndex)].offset;
    unsigned char form[8] = {};
    // When even the page's form header is unreadable or overruns the file, the whole file is
    // reported as cut short.
    if (!read(offset, form, sizeof form) || offset + 8 + bigEndian32(form + 4) > m_size)
        return fileDamagedFrom("the file", m_size, m_size);
    const uint64_t bad = firstBadChunk(offset);
    if (bad >= m_size)
        return fileDamagedFrom("the file", bad, m_size);
    return bad ? page + " from byte " + std::to_string(bad) : page;
}

std::string FileDamage::describePageFile(int pageIndex, const std::string &name) const
{
    const std::string file = "the file " + printableFileName(name) + " of page " + std::to_string(pageIndex + 1);
    const std::filesystem::path path = m_folder / std::filesystem::u8path(name);
    std::error_code error;
    // An error from exists means the path could not be checked, which is reported apart from a
    // file that is plainly absent.
    if (!std::filesystem::exists(path, error))
        return file + (error ? " cannot be opened" : " is missing");
    // The page file is examined as a file of its own, so it must be a single-page DJVU form, whose
    // only form starts at byte 4.
    const FileDamage own(path);
    if (own.m_size == 0)
        return file + " is empty";
    if (!own.m_singlePage)
        return file + " is not a DjVu page";
    if (const uint64_t bad = own.firstBadChunk(4))
        return fileDamagedFrom(file, bad, own.m_size);
    return file + " is damaged";
}

std::string FileDamage::describeDocument() const
{
    unsigned char head[16] = {};
    if (!read(0, head, sizeof head) || std::memcmp(head, "AT&TFORM", 8) != 0)
        return {};
    const auto damagedFrom = [this](uint64_t at) { return fileDamagedFrom("the file", at, m_size); };
    // DJVI passes here, though the constructor finds no pages in it, so a file of that type is
    // still walked chunk by chunk.
    const bool known = std::memcmp(head + 12, "DJVU", 4) == 0 || std::memcmp(head + 12, "DJVM", 4) == 0
        || std::memcmp(head + 12, "DJVI", 4) == 0;
    // Byte 12 is where the form's type stands.
    if (!known)
        return damagedFrom(12);
    if (const uint64_t bad = firstBadChunk(4))
        return damagedFrom(bad);
    // Each page needs room for at least its 12-byte FORM header.
    for (const Component &page : m_pages) {
        if (page.offset + 12 > m_size)
            return damagedFrom(m_size);
    }
    // An empty result, as for a file that is not a DjVu file at all, means no damage was found.
    return {};
}

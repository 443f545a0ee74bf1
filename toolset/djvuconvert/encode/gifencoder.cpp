#include "encode/gifencoder.h"

#include "common/converterror.h"
#include "encode/greylevels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kMaxCode = (1 << kMaxCodeBits) - 1;

void appendWord(std::vector<unsigned char> &out, int value)
{
    out.push_back((unsigned char)(value & 0xFF));
    out.push_back((unsigned char)(value >> 8));
}

// Codes go out least significant bit first, in sub-blocks of up to 255
// bytes each led by its length, ended by an empty one.
class CodeStream {
public:
    explicit CodeStream(std::vector<unsigned char> &out)
        : m_out(out)
    {
    }

    void write(int code, int bits)
    {
        m_pending |= uint32_t(code) << m_pendingBits;
        m_pendingBits += bits;
        for (; m_pendingBits >= 8; m_pendingBits -= 8, m_pending >>= 8)
            put((unsigned char)(m_pending & 0xFF));
    }

    void finish()
    {
        if (m_pendingBits > 0)
            put((unsigned char)(m_pending & 0xFF));
        flushBlock();
        m_out.push_back(0);
    }

private:
    void put(unsigned char byte)
    {
        m_block[m_blockSize++] = byte;
        if (m_blockSize == m_block.size())
            flushBlock();
    }

    void flushBlock()
    {
        if (m_blockSize == 0)
            return;
        m_out.push_back((unsigned char)m_blockSize);
        m_out.insert(m_out.end(), m_block.begin(), m_block.begin() + std::ptrdiff_t(m_blockSize));
        m_blockSize = 0;
    }

    std::vector<unsigned char> &m_out;
    std::array<unsigned char, 255> m_block {};
    size_t m_blockSize = 0;
    uint32_t m_pending = 0;
    int m_pendingBits = 0;
};

// GIF's LZW. The table of strings is a tree: extension[code * levels + level]
// is the code of that string followed by that level, 0 while there is none
// (0 is a single level, never an extension). The code width grows as the
// decoder's does, which adds each string one code later than we do; a full
// table starts over with a clear code.
void writeImageData(const RenderedPage &page, int bits, std::vector<unsigned char> &out)
{
    // GIF takes no code size below 2, even for two colours.
    const int minCodeBits = std::max(2, bits);
    const int clearCode = 1 << minCodeBits;
    const int endCode = clearCode + 1;
    const size_t levels = size_t(1) << bits;
    std::vector<uint16_t> extension(size_t(kMaxCode + 1) * levels, 0);
    const std::array<unsigned char, 256> levelOf = greyLevelTable(bits);

    out.push_back((unsigned char)minCodeBits);
    CodeStream codes(out);
    int codeBits = minCodeBits + 1;
    int lastCode = endCode;
    codes.write(clearCode, codeBits);
    int prefix = -1;
    for (int y = 0; y < page.height; ++y) {
        const unsigned char *row = page.data.get() + size_t(y) * size_t(page.rowBytes());
        for (int x = 0; x < page.width; ++x) {
            const int level = levelOf[row[x]];
            if (prefix < 0) {
                prefix = level;
                continue;
            }
            uint16_t &longer = extension[size_t(prefix) * levels + size_t(level)];
            if (longer != 0) {
                prefix = longer;
                continue;
            }
            codes.write(prefix, codeBits);
            longer = uint16_t(++lastCode);
            if (lastCode >= (1 << codeBits))
                ++codeBits;
            if (lastCode == kMaxCode) {
                codes.write(clearCode, codeBits);
                std::fill(extension.begin(), extension.end(), uint16_t(0));
                codeBits = minCodeBits + 1;
                lastCode = endCode;
            }
            prefix = level;
        }
    }
    codes.write(prefix, codeBits);
    // Reading that last code, the decoder adds a string of its own, and may
    // widen its codes for the end code.
    if (lastCode + 1 >= (1 << codeBits) && codeBits < kMaxCodeBits)
        ++codeBits;
    codes.write(endCode, codeBits);
    codes.finish();
}

} // namespace

EncodedPage encodeGreyGif(const RenderedPage &page)
{
    const int bits = page.greyBits;
    if (page.width < 1 || page.height < 1 || page.width > 0xFFFF || page.height > 0xFFFF)
        throw ConvertError("cannot store a page of " + std::to_string(page.width) + "x" + std::to_string(page.height)
            + " pixels as a GIF");
    EncodedPage encoded;
    encoded.width = page.width;
    encoded.height = page.height;
    encoded.dpi = page.dpi;
    encoded.format = EncodedPage::Format::Gif;
    std::vector<unsigned char> &out = encoded.bytes;
    const std::string signature = "GIF89a";
    out.assign(signature.begin(), signature.end());
    // Logical screen: the page, with a global palette of 2^bits entries, the
    // grey levels in order, so that an index is its level.
    appendWord(out, page.width);
    appendWord(out, page.height);
    out.push_back((unsigned char)(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.push_back(0); // background: black, never seen, as the image covers the screen
    out.push_back(0); // square pixels
    for (int level = 0; level < (1 << bits); ++level)
        out.insert(out.end(), 3, (unsigned char)greyLevelValue(level, bits));
    // One image over the whole screen, not interlaced, no palette of its own.
    out.push_back(0x2C);
    appendWord(out, 0);
    appendWord(out, 0);
    appendWord(out, page.width);
    appendWord(out, page.height);
    out.push_back(0);
    writeImageData(page, bits, out);
    out.push_back(0x3B);
    return encoded;
}

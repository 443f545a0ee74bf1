/*
 * Maps 8-bit grey values to 2^bits levels by rounding to the nearest level, and packs rows of
 * those levels into bytes, high bits first. packGreyLevels builds the table from greyLevelTable
 * once and looks every pixel up in it. greyLevelValue maps a level back to 0..255.
 */
#include "encode/greylevels.h"

// Pixel value to level, for all 256 values at once.
std::array<unsigned char, 256> greyLevelTable(int bits)
{
    const int top = (1 << bits) - 1;
    std::array<unsigned char, 256> table {};
    for (int value = 0; value < 256; ++value)
        table[size_t(value)] = (unsigned char)((value * top + 127) / 255);
    return table;
}

int greyLevelValue(int level, int bits)
{
    return level * 255 / ((1 << bits) - 1);
}

int packedRowBytes(int width, int bits)
{
    return (width * bits + 7) / 8;
}

std::vector<unsigned char> packGreyLevels(const RenderedPage &page, int bits)
{
    const std::array<unsigned char, 256> table = greyLevelTable(bits);
    const int rowBytes = packedRowBytes(page.width, bits);
    const int perByte = 8 / bits;
    std::vector<unsigned char> packed(size_t(rowBytes) * size_t(page.height));
    for (int y = 0; y < page.height; ++y) {
        const unsigned char *in = page.data.get() + size_t(y) * size_t(page.rowBytes());
        unsigned char *out = packed.data() + size_t(y) * size_t(rowBytes);
        for (int x = 0; x < page.width; x += perByte) {
            unsigned int byte = 0;
            for (int i = 0; i < perByte; ++i) {
                byte <<= bits;
                // In a row's last byte, slots past the width stay zero but are still shifted:
                // width 5 at 2 bits puts the fifth pixel in the top two bits of the second byte.
                if (x + i < page.width)
                    byte |= table[in[x + i]];
            }
            *out++ = (unsigned char)byte;
        }
    }
    return packed;
}

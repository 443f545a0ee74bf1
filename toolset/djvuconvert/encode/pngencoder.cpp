#include "encode/pngencoder.h"

#include "common/converterror.h"
#include "encode/greylevels.h"

#include <cmath>
#include <csetjmp>

#include <png.h>

namespace {

// zlib's own balance of size and time.
constexpr int kDeflateLevel = 6;

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) { }

// libpng reports errors by longjmp; everything that must survive it lives
// outside the function that calls setjmp.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;

    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

bool writePng(PngWriter &w, const RenderedPage &page, std::vector<unsigned char> &packed, int bits,
    std::vector<unsigned char> *out)
{
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!w.png)
        return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return false;
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_set_write_fn(w.png, out, appendBytes, flushNothing);
    png_set_compression_level(w.png, kDeflateLevel);
    // No row filter, as libpng itself chooses below 8 bits a pixel: the
    // filters work on whole bytes, which here hold 2 or 4 pixels each.
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(w.png, w.info, png_uint_32(page.width), png_uint_32(page.height), bits, PNG_COLOR_TYPE_GRAY,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    const auto dotsPerMetre = png_uint_32(std::lround(page.dpi / 0.0254));
    png_set_pHYs(w.png, w.info, dotsPerMetre, dotsPerMetre, PNG_RESOLUTION_METER);
    const int rowBytes = packedRowBytes(page.width, bits);
    w.rows.resize(size_t(page.height));
    for (int y = 0; y < page.height; ++y)
        w.rows[size_t(y)] = packed.data() + size_t(y) * size_t(rowBytes);
    png_set_rows(w.png, w.info, w.rows.data());
    png_write_png(w.png, w.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

EncodedPage encodeGreyPng(const RenderedPage &page)
{
    EncodedPage encoded;
    encoded.width = page.width;
    encoded.height = page.height;
    encoded.dpi = page.dpi;
    encoded.format = EncodedPage::Format::Png;
    std::vector<unsigned char> packed = packGreyLevels(page, page.greyBits);
    PngWriter writer;
    if (!writePng(writer, page, packed, page.greyBits, &encoded.bytes))
        throw ConvertError("cannot compress a page");
    return encoded;
}

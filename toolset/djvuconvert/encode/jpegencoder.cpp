/*
 * Compresses an 8-bit grey or RGB page into a JPEG file in memory with libjpeg. compress drives
 * libjpeg and, when libjpeg reports an error, comes back through the longjmp and returns false.
 * encodeJpeg turns that into a ConvertError and otherwise copies the memory buffer into an
 * EncodedPage.
 */
#include "encode/jpegencoder.h"

#include "common/converterror.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// base must stay the first member, because onJpegError casts the jpeg_error_mgr pointer libjpeg
// hands back into an ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

// libjpeg's default handler ends the process; come back here instead.
void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->escape, 1);
}

// Everything that must survive the longjmp lives outside the function that
// calls setjmp.
struct Compression {
    jpeg_compress_struct info {};
    ErrorManager errors {};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;

    ~Compression()
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

bool compress(Compression &c, const RenderedPage &page, int quality)
{
    c.info.err = jpeg_std_error(&c.errors.base);
    c.errors.base.error_exit = onJpegError;
    // Returns nonzero only when onJpegError jumps back here; the Compression destructor then
    // releases whatever was set up.
    if (setjmp(c.errors.escape))
        return false;
    jpeg_create_compress(&c.info);
    // libjpeg grows buffer as output arrives and leaves its final length in size; the destructor
    // frees it.
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    const bool colour = page.pixels == RenderedPage::Pixels::Rgb24;
    c.info.image_width = JDIMENSION(page.width);
    c.info.image_height = JDIMENSION(page.height);
    c.info.input_components = colour ? 3 : 1;
    c.info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // Defaults: YCbCr with 2x2 chroma subsampling for colour, which the
    // TIFF tags of the page declare.
    jpeg_set_defaults(&c.info);
    jpeg_set_quality(&c.info, quality, TRUE);
    // A density unit of 1 means dots per inch, so the JPEG header carries the page's dpi.
    c.info.density_unit = 1;
    c.info.X_density = UINT16(page.dpi);
    c.info.Y_density = UINT16(page.dpi);
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        // next_scanline counts the rows libjpeg has taken, so each pass hands over the next row at
        // the page's own row stride.
        JSAMPROW row = page.data.get() + size_t(c.info.next_scanline) * size_t(page.rowBytes());
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

} // namespace

EncodedPage encodeJpeg(const RenderedPage &page, int quality)
{
    Compression c;
    if (!compress(c, page, quality))
        throw ConvertError("cannot compress a page");
    EncodedPage encoded;
    encoded.width = page.width;
    encoded.height = page.height;
    encoded.dpi = page.dpi;
    encoded.colour = page.pixels == RenderedPage::Pixels::Rgb24;
    encoded.bytes.assign(c.buffer, c.buffer + c.size);
    return encoded;
}

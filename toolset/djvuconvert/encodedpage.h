#pragma once

#include "pagewords.h"

#include <vector>

// One page, compressed and ready to be stored: a colour page as a baseline
// JPEG file (with its own tables), a grey page as a PNG file of a few grey
// levels.
struct EncodedPage {
    enum class Format { Jpeg, Png };

    int width = 0;
    int height = 0;
    int dpi = 0;
    bool colour = false; // YCbCr with 2x2 chroma subsampling, else grey
    Format format = Format::Jpeg;
    // The complete picture file.
    std::vector<unsigned char> bytes;
    // PNG pages: the bits a grey level takes (2 or 4), and the page's packed
    // rows deflated (zlib) on their own, which is what a TIFF strip with
    // Adobe deflate compression and a PDF image with /FlateDecode hold. A
    // JPEG page is its own strip.
    int bitsPerSample = 8;
    std::vector<unsigned char> strip;
    // Asked for the first page only: the page as a JPEG file, for the
    // e-book converter's cover, which has to be a JPEG whatever the page is.
    std::vector<unsigned char> coverJpeg;
    std::vector<PageWord> words; // the text layer over the picture, in reading order
};

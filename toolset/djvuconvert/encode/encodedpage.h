#pragma once

#include "decode/pagewords.h"

#include <vector>

// One page, compressed and ready to be stored: a colour page as a baseline
// JPEG file (with its own tables), a grey page as a PNG or GIF file of a few
// grey levels or as a grey JPEG.
struct EncodedPage {
    enum class Format { Jpeg, Png, Gif };

    int width = 0;
    int height = 0;
    int dpi = 0;
    bool colour = false; // YCbCr with 2x2 chroma subsampling, else grey
    Format format = Format::Jpeg;
    // The page's own picture file.
    std::vector<unsigned char> bytes;
    // Where it was asked for and the page itself is no JPEG, the page as a
    // JPEG file as well: the TIFF's strip (tiff2pdf copies it into the PDF
    // as it is, and calibre's PDF input copies JPEG pictures out for next to
    // nothing) or calibre's cover, which has to be a JPEG whatever the page is.
    std::vector<unsigned char> jpeg;
    std::vector<PageWord> words; // the text layer over the picture, in reading order

    const std::vector<unsigned char> &jpegFile() const { return format == Format::Jpeg ? bytes : jpeg; }
};

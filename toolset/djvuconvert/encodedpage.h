#pragma once

#include "pagewords.h"

#include <vector>

// One page as a complete baseline JPEG stream (with its own tables), ready to
// be stored as the page's single TIFF strip.
struct EncodedPage {
    int width = 0;
    int height = 0;
    int dpi = 0;
    bool colour = false; // YCbCr with 2x2 chroma subsampling, else grey
    std::vector<unsigned char> jpeg;
    std::vector<PageWord> words; // the text layer over the picture, in reading order
};

#pragma once

#include "decode/pagewords.h"

#include <cstddef>
#include <memory>
#include <vector>

// One decoded page, as the plug-in rendered it.
struct RenderedPage {
    enum class Pixels { Grey8, Rgb24 };

    int width = 0;
    int height = 0;
    int dpi = 0;
    Pixels pixels = Pixels::Grey8;
    // A grey page is stored with 2 to the power of this many grey levels.
    int greyBits = 4;
    // Rows top to bottom, rowBytes() apart. Left uninitialised on purpose:
    // the renderer writes every byte, and clearing megabytes per page costs.
    std::unique_ptr<unsigned char[]> data;
    // The page's text layer placed on this picture, in reading order.
    std::vector<PageWord> words;

    int rowBytes() const { return pixels == Pixels::Rgb24 ? width * 3 : width; }
    size_t byteCount() const { return size_t(rowBytes()) * size_t(height); }
};

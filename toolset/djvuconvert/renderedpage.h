#pragma once

#include <vector>

// One decoded page, ready for the TIFF writer.
struct RenderedPage {
    enum class Pixels { Grey8, Rgb24 };

    int width = 0;
    int height = 0;
    int dpi = 0;
    Pixels pixels = Pixels::Grey8;
    std::vector<unsigned char> data; // rows top to bottom, rowBytes() apart

    int rowBytes() const { return pixels == Pixels::Rgb24 ? width * 3 : width; }
};

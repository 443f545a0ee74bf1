#pragma once

#include <vector>

// One decoded page, ready for the TIFF writer.
struct RenderedPage {
    enum class Pixels { Bitonal, Grey8, Rgb24 };

    int width = 0;
    int height = 0;
    int dpi = 0;
    Pixels pixels = Pixels::Bitonal;
    std::vector<unsigned char> data; // rows top to bottom, rowBytes() apart

    int rowBytes() const
    {
        switch (pixels) {
        case Pixels::Bitonal:
            return (width + 7) / 8;
        case Pixels::Grey8:
            return width;
        case Pixels::Rgb24:
            return width * 3;
        }
        return 0;
    }
};

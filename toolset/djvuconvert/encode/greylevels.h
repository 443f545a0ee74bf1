#pragma once

#include "page/renderedpage.h"

#include <array>
#include <vector>

// A grey page reduced to 2^bits grey levels (bits 1, 2, 4 or 8), each pixel
// to the nearest level, so that a pixel moves by at most half a level's step:
// black stays black, white stays white, and a pixel darker than mid-grey
// stays darker than it. Rows are packed most significant bits first, each
// row starting on a byte, 0 black: the layout of a PNG's grey rows (before
// their filter byte), of a TIFF strip with min-is-black and of a PDF image.
std::vector<unsigned char> packGreyLevels(const RenderedPage &page, int bits);

// The level (0 to 2^bits - 1) of each pixel value, by the rule above.
std::array<unsigned char, 256> greyLevelTable(int bits);

// The pixel value a level stands for, as a PNG of that many bits shows it.
int greyLevelValue(int level, int bits);

int packedRowBytes(int width, int bits);

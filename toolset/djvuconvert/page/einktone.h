#pragma once

#include <cstddef>

// A grey scan made for an e-ink screen. A scan's paper is rarely white:
// yellowed, lit unevenly, grainy, it falls on several of the screen's 16
// grey levels and shows as patches and clouds, and its print is rarely
// black. So:
// - the paper's level is found locally, in tiles of 1/24 of the page's
//   smaller side (the lightest common level of each tile; tiles
//   without paper, inside a picture or a dense dark area, take it from the
//   tiles around them), smoothed and interpolated between the tiles' centres,
//   and every pixel is divided by it, which takes lighting and yellowing out;
// - what is within 10 % of the paper's level becomes white, the darkest
//   print black, and what is between is spread linearly;
// - a tone curve of exponent 1.8 darkens the middle tones: an e-ink
//   panel shows grey levels linearly, where pictures assume a display's
//   gamma, so thin strokes and their smoothing come out faint without it.
// Pixels are changed in place, 0 black, rows rowBytes apart. A page without
// print on paper (a photograph or a smooth grey picture to the edges) is
// left as it is. The figures are in einktone.cpp, with why they were chosen.
struct EinkTone {
    bool toned = false; // false when the page was left as it is
    bool pictures = false; // the page holds shaded areas, not print alone
};

EinkTone toneForEink(unsigned char *pixels, int width, int height, size_t rowBytes);

/*
 * Decides whether a landscape scan holds two pages side by side, and where it divides. paperLevel
 * takes the most common grey of the middle band of rows as the paper. Each column then gets a
 * count of pixels darker than that by kInkContrast. The widest central run of near-white columns
 * is the gutter. It must be wide enough, with print on both sides of it.
 */
#include "page/spreadsplit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int kEdgeRowsPerMille = 125; // rows left out at the top and at the bottom
constexpr int kMiddleFromPerMille = 333; // where the gutter's middle may lie
constexpr int kMiddleToPerMille = 667;
constexpr int kGutterPerMille = 30; // the narrowest gutter
constexpr int kSideInkPerMille = 250; // columns with ink on each side, at least
// The speck limit is at least 1 row, so even a short band allows one stray dark pixel per column.
constexpr int kSpeckRowsPerMille = 5; // ink a white column may still hold

int greyAt(const ImageView &image, int x, int y)
{
    const unsigned char *pixel = image.pixels + size_t(y) * image.rowBytes + size_t(x) * size_t(image.channels);
    if (image.channels == 1)
        return pixel[0];
    // The darkest channel: a coloured stroke is ink however bright it is.
    return std::min({ pixel[0], pixel[1], pixel[2] });
}

int paperLevel(const ImageView &image, int top, int bottom)
{
    // greyAt yields 0 to 255, so 256 bins cover every value.
    std::array<long, 256> counts {};
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width; ++x)
            ++counts[size_t(greyAt(image, x, y))];
    }
    // max_element returns the first of equal counts, so a tie goes to the darker level.
    return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

} // namespace

int findSpreadGutter(const ImageView &image)
{
    if (image.width <= image.height || image.height < 8)
        return -1;
    // With height 1000, rows 125 to 874 are looked at.
    const int top = image.height * kEdgeRowsPerMille / 1000;
    const int bottom = image.height - top;
    // When the paper is darker than kInkContrast, inkBelow is 0 or less and no pixel counts as
    // ink.
    const int inkBelow = paperLevel(image, top, bottom) - kInkContrast;
    std::vector<int> inkInColumn(size_t(image.width), 0);
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width; ++x)
            inkInColumn[size_t(x)] += greyAt(image, x, y) < inkBelow ? 1 : 0;
    }
    // With 750 rows looked at, a column with up to 3 inked rows still counts as white.
    const int speck = std::max(1, (bottom - top) * kSpeckRowsPerMille / 1000);
    const auto white = [&](int x) { return inkInColumn[size_t(x)] <= speck; };

    int gutterFrom = -1;
    int gutterTo = -1;
    for (int x = 0; x < image.width;) {
        if (!white(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < image.width && white(end))
            ++end;
        const int middle = (x + end) / 2;
        // With width 2000, a run's middle must lie between columns 666 and 1334.
        const bool central
            = middle * 1000 >= image.width * kMiddleFromPerMille && middle * 1000 <= image.width * kMiddleToPerMille;
        // The strict comparison keeps the leftmost of equally wide central runs.
        if (central && end - x > gutterTo - gutterFrom) {
            gutterFrom = x;
            gutterTo = end;
        }
        x = end;
    }
    // With width 2000 the gutter must span at least 60 columns.
    if (gutterFrom < 0 || (gutterTo - gutterFrom) * 1000 < image.width * kGutterPerMille)
        return -1;
    const auto printed = [&](int from, int to) {
        int inked = 0;
        for (int x = from; x < to; ++x)
            inked += white(x) ? 0 : 1;
        // to > from rejects a side with no columns at all.
        return to > from && inked * 1000 >= (to - from) * kSideInkPerMille;
    };
    if (!printed(0, gutterFrom) || !printed(gutterTo, image.width))
        return -1;
    return (gutterFrom + gutterTo) / 2;
}

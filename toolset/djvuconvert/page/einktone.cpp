#include "page/einktone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Tiles a little over a text line high on a book page shown on a reader:
// small enough to follow a lighting gradient or a yellowed corner, large
// enough that paper is what most of a tile shows between the lines.
constexpr int kTilesAcross = 24;
// A tile's paper level is its 90th percentile: above the print and its
// smoothing, at the paper's grain.
constexpr int kPaperPercentile = 90;
// A tile is paper when at least this share of its pixels lies just below
// that level, within kPaperSpread of it: print between paper, not the
// spread of a picture's shading.
constexpr double kPaperShare = 0.4;
constexpr double kPaperSpread = 0.07;
// Paper, even where the lighting falls off or the paper yellows, is at
// least this share of the level of the paper around it (the upper quartile
// of the tiles within kAround tiles, a third of the page): a darker field
// inside a picture is not. Measured on grey scans (bench/greyscan): at 0.9
// stains stayed grey (82 % of a dark page's paper white), at 0.75 light
// middle tones of a picture went white; 0.82 whitens 95 % and keeps them.
constexpr double kAroundShare = 0.82;
constexpr int kAround = 8;
// What lies within 10 % of the paper's level becomes white: the grain of a
// scan, a light stain, what is left of the lighting.
constexpr double kWhiteShare = 0.9;
// The darkest print becomes black: the level below which 5 % of the
// darker pixels lie, when a page has print at all; a faint print is deepened
// at most this far.
constexpr double kDarkPercentile = 0.05;
constexpr double kDarkestBlack = 0.5;
constexpr double kDarkShare = 0.6; // darker than this share of the paper: print
constexpr int kPrintShare = 100; // a tile with a 1/kPrintShare of print holds print
// The tone curve for the panel: KCC's choice for Kindles. OCR reads our
// grey scans alike from 1.0 to 2.2 (bench/greyscan); 1.8 gives thin
// strokes and their smoothing the weight a linear panel takes from them.
constexpr double kEinkGamma = 1.8;
// A tile with this share of middle tones after toning is part of a picture:
// print is black on white with a thin edge of greys.
constexpr double kPictureShare = 0.3;

struct Grid {
    int tile = 1;
    int columns = 0;
    int rows = 0;
    std::vector<double> level; // by tile, row by row; negative where unknown

    double &at(int column, int row) { return level[size_t(row) * size_t(columns) + size_t(column)]; }
};

// The paper level of every tile that shows paper, -1 for the others. Paper
// is only looked for on a page with print (a tile with some pixels darker
// than kDarkShare of its own light level): a smooth grey picture to the
// page's edges, a sky or a gradient, has the even levels of paper but no
// print, and keeps its shading.
Grid paperTiles(const unsigned char *pixels, int width, int height, size_t rowBytes)
{
    Grid grid;
    grid.tile = std::max(4, std::min(width, height) / kTilesAcross);
    grid.columns = (width + grid.tile - 1) / grid.tile;
    grid.rows = (height + grid.tile - 1) / grid.tile;
    grid.level.assign(size_t(grid.columns) * size_t(grid.rows), -1);
    std::vector<uint8_t> print(grid.level.size(), 0);
    std::vector<std::array<uint32_t, 256>> histograms(size_t(grid.columns));
    for (int row = 0; row < grid.rows; ++row) {
        for (auto &histogram : histograms)
            histogram.fill(0);
        const int bottom = std::min(height, (row + 1) * grid.tile);
        for (int y = row * grid.tile; y < bottom; ++y) {
            const unsigned char *line = pixels + size_t(y) * rowBytes;
            for (int x = 0; x < width; ++x)
                ++histograms[size_t(x / grid.tile)][line[x]];
        }
        for (int column = 0; column < grid.columns; ++column) {
            const auto &histogram = histograms[size_t(column)];
            uint32_t count = 0;
            for (const uint32_t n : histogram)
                count += n;
            uint32_t below = 0;
            int level = 0;
            while (level < 255 && (below + histogram[size_t(level)]) * 100 < count * uint32_t(kPaperPercentile))
                below += histogram[size_t(level++)];
            uint32_t near = 0;
            const int spread = std::max(4, int(level * kPaperSpread));
            for (int l = std::max(0, level - spread); l <= std::min(255, level + 2); ++l)
                near += histogram[size_t(l)];
            uint32_t dark = 0;
            for (int l = 0; l < int(level * kDarkShare); ++l)
                dark += histogram[size_t(l)];
            const size_t at = size_t(row) * size_t(grid.columns) + size_t(column);
            print[at] = dark * kPrintShare >= count ? 1 : 0;
            if (level >= 96 && near >= count * kPaperShare)
                grid.level[at] = level;
        }
    }
    if (std::find(print.begin(), print.end(), uint8_t(1)) == print.end())
        std::fill(grid.level.begin(), grid.level.end(), -1);
    return grid;
}

// Keeps the tiles whose level is near that of the paper around them and
// gives every other tile that level, then smooths the tiles once; false
// when no tile shows paper.
bool settlePaper(Grid &grid)
{
    std::vector<double> settled(grid.level.size(), -1);
    std::vector<double> around;
    bool any = false;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            // Widens the neighbourhood until it holds paper.
            for (int reach = kAround; reach <= std::max(grid.columns, grid.rows); reach *= 2) {
                around.clear();
                for (int r = std::max(0, row - reach); r <= std::min(grid.rows - 1, row + reach); ++r) {
                    for (int c = std::max(0, column - reach); c <= std::min(grid.columns - 1, column + reach); ++c) {
                        if (grid.at(c, r) >= 0)
                            around.push_back(grid.at(c, r));
                    }
                }
                if (!around.empty())
                    break;
            }
            if (around.empty())
                return false;
            any = true;
            const auto upper = around.begin() + std::ptrdiff_t(around.size() * 3 / 4);
            std::nth_element(around.begin(), upper, around.end());
            const double own = grid.at(column, row);
            settled[size_t(row) * size_t(grid.columns) + size_t(column)] = own >= *upper * kAroundShare ? own : *upper;
        }
    }
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            double sum = 0;
            int count = 0;
            for (int r = std::max(0, row - 1); r <= std::min(grid.rows - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(grid.columns - 1, column + 1); ++c) {
                    sum += settled[size_t(r) * size_t(grid.columns) + size_t(c)];
                    ++count;
                }
            }
            grid.at(column, row) = sum / count;
        }
    }
    return any;
}

// The paper level at every pixel of one row, as 2^20 / level, interpolated
// between the tiles' centres.
void paperRow(Grid &grid, int y, int width, std::vector<double> &columnLevels, std::vector<int32_t> &inverse)
{
    const double at = (y + 0.5) / grid.tile - 0.5;
    const int above = std::clamp(int(std::floor(at)), 0, grid.rows - 1);
    const int below = std::min(grid.rows - 1, above + 1);
    const double down = std::clamp(at - above, 0.0, 1.0);
    for (int column = 0; column < grid.columns; ++column)
        columnLevels[size_t(column)] = grid.at(column, above) * (1 - down) + grid.at(column, below) * down;
    for (int x = 0; x < width; ++x) {
        const double across = (x + 0.5) / grid.tile - 0.5;
        const int left = std::clamp(int(std::floor(across)), 0, grid.columns - 1);
        const int right = std::min(grid.columns - 1, left + 1);
        const double share = std::clamp(across - left, 0.0, 1.0);
        const double level = columnLevels[size_t(left)] * (1 - share) + columnLevels[size_t(right)] * share;
        inverse[size_t(x)] = int32_t((1 << 20) / std::max(32.0, level));
    }
}

// A pixel's level against the paper's, in 1/1024ths, is looked up here.
constexpr int kRatioSteps = 1024;
constexpr int kRatioTop = kRatioSteps * 5 / 4;

std::vector<unsigned char> toneCurve(double black)
{
    std::vector<unsigned char> curve(size_t(kRatioTop) + 1);
    for (int q = 0; q <= kRatioTop; ++q) {
        const double ratio = double(q) / kRatioSteps;
        const double stretched = std::clamp((ratio - black) / (kWhiteShare - black), 0.0, 1.0);
        curve[size_t(q)] = (unsigned char)std::lround(255 * std::pow(stretched, kEinkGamma));
    }
    return curve;
}

} // namespace

EinkTone toneForEink(unsigned char *pixels, int width, int height, size_t rowBytes)
{
    if (width < 1 || height < 1)
        return {};
    Grid grid = paperTiles(pixels, width, height, rowBytes);
    if (!settlePaper(grid))
        return {};
    std::vector<double> columnLevels(size_t(grid.columns));
    std::vector<int32_t> inverse(static_cast<size_t>(width));
    // Ratios against the paper, kept to find the print's darkest level
    // before any pixel changes.
    std::vector<uint16_t> ratios(size_t(width) * size_t(height));
    std::vector<uint32_t> darkCount(size_t(kRatioTop) + 1, 0);
    for (int y = 0; y < height; ++y) {
        paperRow(grid, y, width, columnLevels, inverse);
        const unsigned char *line = pixels + size_t(y) * rowBytes;
        uint16_t *out = ratios.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const int q = std::min(kRatioTop, (int(line[x]) * inverse[size_t(x)]) >> 10);
            out[x] = uint16_t(q);
            ++darkCount[size_t(q)];
        }
    }
    uint64_t dark = 0;
    const int darkLimit = int(kDarkShare * kRatioSteps);
    for (int q = 0; q < darkLimit; ++q)
        dark += darkCount[size_t(q)];
    double black = 0;
    // A page with next to no print (under 0.1 % of it) keeps its levels
    // below the paper as they are: its darkest pixels are a stain.
    if (dark * 1000 >= uint64_t(width) * uint64_t(height)) {
        uint64_t seen = 0;
        int q = 0;
        while (q < darkLimit && double(seen + darkCount[size_t(q)]) < dark * kDarkPercentile)
            seen += darkCount[size_t(q++)];
        black = std::min(kDarkestBlack, double(q) / kRatioSteps);
    }
    const std::vector<unsigned char> curve = toneCurve(black);
    std::vector<uint32_t> middle(size_t(grid.columns) * size_t(grid.rows), 0);
    for (int y = 0; y < height; ++y) {
        unsigned char *line = pixels + size_t(y) * rowBytes;
        const uint16_t *in = ratios.data() + size_t(y) * size_t(width);
        uint32_t *tileRow = middle.data() + size_t(y / grid.tile) * size_t(grid.columns);
        for (int x = 0; x < width; ++x) {
            const unsigned char toned = curve[in[x]];
            line[x] = toned;
            if (toned >= 48 && toned <= 208)
                ++tileRow[x / grid.tile];
        }
    }
    EinkTone tone;
    tone.toned = true;
    const uint32_t tilePixels = uint32_t(grid.tile) * uint32_t(grid.tile);
    int pictureTiles = 0;
    for (const uint32_t count : middle)
        pictureTiles += count >= tilePixels * kPictureShare ? 1 : 0;
    // One tile can be a dense heading; a picture covers several.
    tone.pictures = pictureTiles >= 2;
    return tone;
}

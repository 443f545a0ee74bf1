#include "plugin/boxscaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Weights are fixed-point with this many fraction bits per direction; both
// directions together stay within 32 bits for 255 * 2^(2 * bits).
constexpr int weightBits = 11;
constexpr uint32_t weightOne = 1u << weightBits;

// The source pixels one target pixel covers along one direction, and how much
// of it each of them makes up.
struct Taps {
    std::vector<int> first; // first source index, per target index
    std::vector<int> count; // number of source pixels, per target index
    std::vector<int> start; // offset into weights, per target index
    std::vector<uint32_t> weights;
};

// Target pixel t covers [t * sourceSize, (t + 1) * sourceSize) and source
// pixel s covers [s * targetSize, (s + 1) * targetSize), both measured in
// units of 1 / targetSize source pixels, so every overlap is an exact integer.
// Each weight is the difference of two rounded running totals: weights never
// go below zero and those of every target pixel add up to exactly one, however
// many source pixels it covers.
Taps areaTaps(int sourceSize, int targetSize)
{
    Taps taps;
    taps.first.resize(size_t(targetSize));
    taps.count.resize(size_t(targetSize));
    taps.start.resize(size_t(targetSize));
    const int64_t area = sourceSize;
    for (int t = 0; t < targetSize; ++t) {
        const int64_t begin = int64_t(t) * sourceSize;
        const int64_t end = begin + sourceSize;
        const int first = int(begin / targetSize);
        const int last = int((end - 1) / targetSize);
        taps.first[size_t(t)] = first;
        taps.count[size_t(t)] = last - first + 1;
        taps.start[size_t(t)] = int(taps.weights.size());
        int64_t covered = 0;
        uint32_t given = 0;
        for (int s = first; s <= last; ++s) {
            covered += std::min(end, int64_t(s + 1) * targetSize) - std::max(begin, int64_t(s) * targetSize);
            const uint32_t total = uint32_t((covered * weightOne + area / 2) / area);
            taps.weights.push_back(total - given);
            given = total;
        }
    }
    return taps;
}

// Across a row, every target pixel takes the same number of taps (the unused
// ones weigh nothing): a loop of fixed length is what makes this pass fast.
struct Columns {
    int taps = 0;
    std::vector<int> first;
    std::vector<uint32_t> weights; // taps per target pixel
};

// At least three taps: the row loops below come in lengths 3, 4 and 5.
Columns fixedTapColumns(const Taps &taps)
{
    Columns columns;
    columns.taps = std::max(3, *std::max_element(taps.count.begin(), taps.count.end()));
    columns.first = taps.first;
    columns.weights.assign(taps.first.size() * size_t(columns.taps), 0);
    for (size_t t = 0; t < taps.first.size(); ++t) {
        for (int c = 0; c < taps.count[t]; ++c)
            columns.weights[t * size_t(columns.taps) + size_t(c)] = taps.weights[size_t(taps.start[t] + c)];
    }
    return columns;
}

constexpr uint32_t half = 1u << (2 * weightBits - 1);

template <int TapCount>
void narrowRow(const uint32_t *sum, const Columns &columns, int xBegin, int xEnd, unsigned char *out)
{
    const int tapCount = TapCount > 0 ? TapCount : columns.taps;
    for (int x = xBegin; x < xEnd; ++x) {
        const uint32_t *from = sum + columns.first[size_t(x)];
        const uint32_t *weights = columns.weights.data() + size_t(x) * size_t(tapCount);
        uint32_t value = half;
        for (int c = 0; c < tapCount; ++c)
            value += weights[c] * from[c];
        out[x] = static_cast<unsigned char>(value >> (2 * weightBits));
    }
}

void narrowRow(const uint32_t *sum, const Columns &columns, int xBegin, int xEnd, unsigned char *out)
{
    switch (columns.taps) {
    case 3:
        return narrowRow<3>(sum, columns, xBegin, xEnd, out);
    case 4:
        return narrowRow<4>(sum, columns, xBegin, xEnd, out);
    case 5:
        return narrowRow<5>(sum, columns, xBegin, xEnd, out);
    default: // beyond kMaxShrink: correct, only slower
        return narrowRow<0>(sum, columns, xBegin, xEnd, out);
    }
}

// The columns of a row that hold anything but white, [begin, end); empty
// for a white row.
struct Span {
    int begin = 0;
    int end = 0;
};

Span inkSpan(const unsigned char *line, int width)
{
    constexpr uint64_t white = ~uint64_t(0);
    int begin = 0;
    uint64_t word = white;
    while (begin + 8 <= width && (std::memcpy(&word, line + begin, 8), word == white))
        begin += 8;
    while (begin < width && line[begin] == 255)
        ++begin;
    if (begin == width)
        return {};
    int end = width;
    while (line[end - 1] == 255)
        --end;
    return { begin, end };
}

Span unite(Span a, Span b)
{
    if (a.begin >= a.end)
        return b;
    if (b.begin >= b.end)
        return a;
    return { std::min(a.begin, b.begin), std::max(a.end, b.end) };
}

} // namespace

void shrinkGrey(const unsigned char *source, int sourceWidth, int sourceHeight, size_t sourceRowBytes,
    unsigned char *target, int targetWidth, int targetHeight, size_t targetRowBytes)
{
    const Columns columns = fixedTapColumns(areaTaps(sourceWidth, targetWidth));
    const int loopTaps = columns.taps;
    const Taps rows = areaTaps(sourceHeight, targetHeight);
    std::vector<Span> inkSpans(static_cast<size_t>(sourceHeight));
    for (int y = 0; y < sourceHeight; ++y)
        inkSpans[size_t(y)] = inkSpan(source + size_t(y) * sourceRowBytes, sourceWidth);
    // One target row at a time: its source rows are summed into a row of
    // full width, which is then narrowed; both passes run along memory.
    // Spare elements let every column read all its taps.
    std::vector<uint32_t> sum(static_cast<size_t>(sourceWidth) + size_t(loopTaps), 0);
    for (int y = 0; y < targetHeight; ++y) {
        const int firstRow = rows.first[size_t(y)];
        const int rowCount = rows.count[size_t(y)];
        const uint32_t *rowWeights = rows.weights.data() + rows.start[size_t(y)];
        unsigned char *out = target + size_t(y) * targetRowBytes;
        // Only target pixels that reach ink are computed; the rest of a text
        // page is white paper and stays exactly white.
        Span ink = inkSpans[size_t(firstRow)];
        for (int r = 1; r < rowCount; ++r)
            ink = unite(ink, inkSpans[size_t(firstRow + r)]);
        const int xBegin = ink.end > ink.begin ? int(int64_t(ink.begin) * targetWidth / sourceWidth) : 0;
        const int xEnd = ink.end > ink.begin ? int((int64_t(ink.end) * targetWidth - 1) / sourceWidth) + 1 : 0;
        std::memset(out, 255, size_t(targetWidth));
        if (xBegin >= xEnd)
            continue;
        const int sBegin = columns.first[size_t(xBegin)];
        const int sEnd = std::min(sourceWidth, columns.first[size_t(xEnd - 1)] + loopTaps);
        const unsigned char *line = source + size_t(firstRow) * sourceRowBytes;
        for (int x = sBegin; x < sEnd; ++x)
            sum[size_t(x)] = rowWeights[0] * line[x];
        for (int r = 1; r < rowCount; ++r) {
            line = source + size_t(firstRow + r) * sourceRowBytes;
            const uint32_t weight = rowWeights[r];
            for (int x = sBegin; x < sEnd; ++x)
                sum[size_t(x)] += weight * line[x];
        }
        narrowRow(sum.data(), columns, xBegin, xEnd, out);
    }
}

#include "contentbox.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The paper's colour, channel by channel: the most common level, counted over
// a window of nine levels so that the grain of a scan does not split its peak.
std::array<int, 3> paperColour(const ImageView &image)
{
    std::array<std::array<uint32_t, 256>, 3> histograms {};
    for (int y = 0; y < image.height; ++y) {
        const unsigned char *p = image.pixels + size_t(y) * image.rowBytes;
        for (int x = 0; x < image.width; ++x) {
            for (int c = 0; c < image.channels; ++c)
                ++histograms[size_t(c)][*p++];
        }
    }
    std::array<int, 3> paper {};
    for (int c = 0; c < image.channels; ++c) {
        const auto &histogram = histograms[size_t(c)];
        uint64_t best = 0;
        for (int level = 0; level < 256; ++level) {
            uint64_t window = 0;
            for (int near = std::max(0, level - 4); near <= std::min(255, level + 4); ++near)
                window += histogram[size_t(near)];
            if (window > best) {
                best = window;
                paper[size_t(c)] = level;
            }
        }
    }
    return paper;
}

// Paper is light (at least half-way to white) and nearly grey: yellowed
// paper passes, the orange or blue of a plate's picture does not.
bool paperLike(const std::array<int, 3> &colour, int channels)
{
    const auto [darkest, lightest] = std::minmax_element(colour.begin(), colour.begin() + channels);
    return *darkest >= 128 && *lightest - *darkest <= 64;
}

// One byte a pixel, 1 for ink.
struct InkMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;

    uint8_t at(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)]; }
    void clear(int x, int y) { ink[size_t(y) * size_t(width) + size_t(x)] = 0; }
};

InkMask inkMask(const ImageView &image, const std::array<int, 3> &paper)
{
    InkMask mask { image.width, image.height, std::vector<uint8_t>(size_t(image.width) * size_t(image.height)) };
    uint8_t *out = mask.ink.data();
    for (int y = 0; y < image.height; ++y) {
        const unsigned char *p = image.pixels + size_t(y) * image.rowBytes;
        for (int x = 0; x < image.width; ++x, p += image.channels) {
            int difference = 0;
            for (int c = 0; c < image.channels; ++c)
                difference = std::max(difference, std::abs(int(p[c]) - paper[size_t(c)]));
            *out++ = difference > kInkContrast ? 1 : 0;
        }
    }
    return mask;
}

enum class Edge { Left, Right, Top, Bottom };

// Walks an edge's lines: position runs along the edge, depth into the page.
struct EdgeWalk {
    const InkMask &mask;
    Edge edge;

    int length() const { return edge == Edge::Left || edge == Edge::Right ? mask.height : mask.width; }
    int span() const { return edge == Edge::Left || edge == Edge::Right ? mask.width : mask.height; }
    void pixel(int position, int depth, int *x, int *y) const
    {
        switch (edge) {
        case Edge::Left:
            *x = depth, *y = position;
            break;
        case Edge::Right:
            *x = mask.width - 1 - depth, *y = position;
            break;
        case Edge::Top:
            *x = position, *y = depth;
            break;
        case Edge::Bottom:
            *x = position, *y = mask.height - 1 - depth;
            break;
        }
    }
    bool inkAt(int position, int depth) const
    {
        int x = 0;
        int y = 0;
        pixel(position, depth, &x, &y);
        return mask.at(x, y) != 0;
    }
};

// How deep the scanner-edge band along one edge reaches, line by line (0
// where a line has none); all zero when the edge has no band. The reasons
// are in contentbox.h.
std::vector<int> edgeBand(const InkMask &mask, Edge edge)
{
    const EdgeWalk walk { mask, edge };
    const int length = walk.length();
    const int span = walk.span();
    const int deepest = span / 10;
    const int lead = std::max(1, span / 256);
    std::vector<int> reach(size_t(length), 0);
    std::vector<int> touching;
    touching.reserve(size_t(length));
    for (int position = 0; position < length; ++position) {
        int depth = 0;
        while (depth < lead && depth < span && !walk.inkAt(position, depth))
            ++depth;
        if (depth >= lead || depth >= span)
            continue;
        while (depth < span && depth <= deepest && walk.inkAt(position, depth))
            ++depth;
        reach[size_t(position)] = depth;
        touching.push_back(depth);
    }
    if (touching.empty() || touching.size() * 5 < size_t(length) * 4)
        return std::vector<int>(size_t(length), 0);
    const auto ninth = touching.begin() + std::ptrdiff_t(touching.size() * 9 / 10);
    std::nth_element(touching.begin(), ninth, touching.end());
    const int usual = *ninth;
    if (usual > deepest)
        return std::vector<int>(size_t(length), 0);
    // Each line is cleared as deep as the band runs around it (the median
    // of its neighbours' reach and a little more): a shadow's edge wavers
    // slowly, while a letter that touches it lengthens the reach of a few
    // lines only, and stays.
    const int window = std::max(4, length / 100);
    std::vector<int> cleared(size_t(length), 0);
    std::vector<int> around;
    for (int position = 0; position < length; ++position) {
        if (reach[size_t(position)] == 0)
            continue;
        around.clear();
        for (int near = std::max(0, position - window); near <= std::min(length - 1, position + window); ++near) {
            if (reach[size_t(near)] > 0)
                around.push_back(reach[size_t(near)]);
        }
        const auto middle = around.begin() + std::ptrdiff_t(around.size() / 2);
        std::nth_element(around.begin(), middle, around.end());
        const int local = std::min(*middle, usual);
        cleared[size_t(position)] = std::min(reach[size_t(position)], local + std::max(2, local / 8));
    }
    return cleared;
}

// Clears the edge bands from the mask and returns the page less them. All
// four are found before any is cleared: where two bands meet in a corner,
// each is found whole, whatever the other's clearing would have left.
PixelBox clearEdgeBands(InkMask &mask)
{
    constexpr Edge edges[] = { Edge::Left, Edge::Right, Edge::Top, Edge::Bottom };
    std::vector<int> bands[4];
    for (int e = 0; e < 4; ++e)
        bands[e] = edgeBand(mask, edges[e]);
    PixelBox clear { 0, 0, mask.width, mask.height };
    for (int e = 0; e < 4; ++e) {
        const Edge edge = edges[e];
        const std::vector<int> &band = bands[e];
        const EdgeWalk walk { mask, edge };
        int deepest = 0;
        for (int position = 0; position < walk.length(); ++position) {
            const int reach = band[size_t(position)];
            deepest = std::max(deepest, reach);
            for (int depth = 0; depth < reach; ++depth) {
                int x = 0;
                int y = 0;
                walk.pixel(position, depth, &x, &y);
                mask.clear(x, y);
            }
        }
        switch (edge) {
        case Edge::Left:
            clear.left = deepest;
            break;
        case Edge::Right:
            clear.right = mask.width - deepest;
            break;
        case Edge::Top:
            clear.top = deepest;
            break;
        case Edge::Bottom:
            clear.bottom = mask.height - deepest;
            break;
        }
    }
    return clear;
}

PixelBox unite(const PixelBox &a, const PixelBox &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

// Ink (the edge bands cleared) within the first pixel or two of an edge,
// along at least half of its length.
bool bleedsOffAnEdge(const InkMask &mask)
{
    for (const Edge edge : { Edge::Left, Edge::Right, Edge::Top, Edge::Bottom }) {
        const EdgeWalk walk { mask, edge };
        const int lead = std::min(walk.span(), std::max(1, walk.span() / 256));
        int touching = 0;
        for (int position = 0; position < walk.length(); ++position) {
            for (int depth = 0; depth < lead; ++depth) {
                if (walk.inkAt(position, depth)) {
                    ++touching;
                    break;
                }
            }
        }
        if (touching * 2 >= walk.length())
            return true;
    }
    return false;
}

// Ink is gathered in square cells of 1/150 of the page's smaller side;
// cells that touch (also corner to corner) form one cluster, so dark pixels
// closer than a cell always share one.
std::vector<PixelBox> inkClusters(const InkMask &mask)
{
    const int smaller = std::min(mask.width, mask.height);
    const int cell = std::max(1, smaller / 150);
    const int columns = (mask.width + cell - 1) / cell;
    const int rows = (mask.height + cell - 1) / cell;
    std::vector<PixelBox> cells(size_t(columns) * size_t(rows));
    for (int y = 0; y < mask.height; ++y) {
        const uint8_t *line = mask.ink.data() + size_t(y) * size_t(mask.width);
        for (int x = 0; x < mask.width; ++x) {
            if (!line[x])
                continue;
            PixelBox &box = cells[size_t(y / cell) * size_t(columns) + size_t(x / cell)];
            box = unite(box, PixelBox { x, y, x + 1, y + 1 });
        }
    }
    std::vector<PixelBox> clusters;
    std::vector<uint8_t> seen(cells.size(), 0);
    std::vector<int> pending;
    for (size_t start = 0; start < cells.size(); ++start) {
        if (seen[start] || cells[start].isEmpty())
            continue;
        PixelBox cluster;
        seen[start] = 1;
        pending.assign(1, int(start));
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            cluster = unite(cluster, cells[size_t(at)]);
            const int cx = at % columns;
            const int cy = at / columns;
            for (int ny = std::max(0, cy - 1); ny <= std::min(rows - 1, cy + 1); ++ny) {
                for (int nx = std::max(0, cx - 1); nx <= std::min(columns - 1, cx + 1); ++nx) {
                    const size_t next = size_t(ny) * size_t(columns) + size_t(nx);
                    if (!seen[next] && !cells[next].isEmpty()) {
                        seen[next] = 1;
                        pending.push_back(int(next));
                    }
                }
            }
        }
        clusters.push_back(cluster);
    }
    return clusters;
}

// How far apart two boxes are along one axis; 0 where they overlap.
int gapBetween(int firstStart, int firstEnd, int secondStart, int secondEnd)
{
    return std::max({ 0, secondStart - firstEnd, firstStart - secondEnd });
}

// The content of the page, dust left out; the rules are in contentbox.h.
PixelBox contentWithoutDust(const InkMask &mask)
{
    const int smaller = std::min(mask.width, mask.height);
    const int substantial = std::max(2, smaller / 20);
    const int reachAcross = std::max(1, smaller / 8);
    const int reachBeside = std::max(1, smaller / 25);
    const std::vector<PixelBox> clusters = inkClusters(mask);
    const auto isSubstantial
        = [&](const PixelBox &box) { return box.width() >= substantial || box.height() >= substantial; };
    PixelBox body;
    for (const PixelBox &box : clusters) {
        if (isSubstantial(box))
            body = unite(body, box);
    }
    if (body.isEmpty())
        return {};
    PixelBox content = body;
    for (const PixelBox &box : clusters) {
        if (isSubstantial(box))
            continue;
        const int across = gapBetween(body.left, body.right, box.left, box.right);
        const int along = gapBetween(body.top, body.bottom, box.top, box.bottom);
        // Above or below the body within its columns (a page number, a
        // running head's folio), or level with it close beside it (a
        // footnote mark, a line number).
        const bool inColumns = across == 0 && along <= reachAcross;
        const bool beside = along == 0 && across <= reachBeside;
        if (inColumns || beside)
            content = unite(content, box);
    }
    return content;
}

} // namespace

PageContent findPageContent(const ImageView &image)
{
    if (image.width < 1 || image.height < 1)
        return {};
    const std::array<int, 3> paper = paperColour(image);
    InkMask mask = inkMask(image, paper);
    const PixelBox whole { 0, 0, image.width, image.height };
    const size_t inkPixels = size_t(std::count(mask.ink.begin(), mask.ink.end(), uint8_t(1)));
    if (!paperLike(paper, image.channels) || (mask.ink.size() - inkPixels) * 4 < mask.ink.size())
        return { whole, whole };
    PageContent content;
    content.clear = clearEdgeBands(mask);
    if (bleedsOffAnEdge(mask))
        return { whole, whole };
    content.ink = contentWithoutDust(mask);
    return content;
}

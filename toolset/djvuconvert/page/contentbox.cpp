#include "page/contentbox.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Print whose box covers less than 1/kNearlyNothing of the page.
constexpr int kNearlyNothing = 50;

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

// Connected pieces of ink, each with its bounding box and the cells it
// holds: ink is gathered in square cells of 1/150 of the page's smaller side,
// and cells that touch (also corner to corner) form one cluster, so dark
// pixels closer than a cell always share one.
struct Clusters {
    int cell = 1;
    int columns = 0;
    std::vector<PixelBox> boxes;
    std::vector<int> ofCell; // by cell, the cluster it belongs to, or -1
};

Clusters inkClusters(const InkMask &mask)
{
    Clusters clusters;
    const int smaller = std::min(mask.width, mask.height);
    const int cell = clusters.cell = std::max(1, smaller / 150);
    const int columns = clusters.columns = (mask.width + cell - 1) / cell;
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
    clusters.ofCell.assign(cells.size(), -1);
    std::vector<int> pending;
    for (size_t start = 0; start < cells.size(); ++start) {
        if (clusters.ofCell[start] >= 0 || cells[start].isEmpty())
            continue;
        const int label = int(clusters.boxes.size());
        PixelBox cluster;
        clusters.ofCell[start] = label;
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
                    if (clusters.ofCell[next] < 0 && !cells[next].isEmpty()) {
                        clusters.ofCell[next] = label;
                        pending.push_back(int(next));
                    }
                }
            }
        }
        clusters.boxes.push_back(cluster);
    }
    return clusters;
}

// Dark pieces at the page's edge that are not print, whatever their
// length: each touches an edge (within its first pixel or two) and stays
// within the outer tenth of the page from it, as the book's edge, a
// shadow along part of an edge and punched holes cut by the edge do. They
// are cleared from the mask, and the margin may not reach into them.
void clearEdgePieces(InkMask &mask, PixelBox &clear)
{
    const Clusters clusters = inkClusters(mask);
    const int leadX = std::max(1, mask.width / 256);
    const int leadY = std::max(1, mask.height / 256);
    std::vector<uint8_t> noise(clusters.boxes.size(), 0);
    for (size_t i = 0; i < clusters.boxes.size(); ++i) {
        const PixelBox &box = clusters.boxes[i];
        const bool left = box.left < leadX && box.right * 10 <= mask.width;
        const bool right = box.right > mask.width - leadX && (mask.width - box.left) * 10 <= mask.width;
        const bool top = box.top < leadY && box.bottom * 10 <= mask.height;
        const bool bottom = box.bottom > mask.height - leadY && (mask.height - box.top) * 10 <= mask.height;
        if (!(left || right || top || bottom))
            continue;
        noise[i] = 1;
        if (left)
            clear.left = std::max(clear.left, box.right);
        if (right)
            clear.right = std::min(clear.right, box.left);
        if (top)
            clear.top = std::max(clear.top, box.bottom);
        if (bottom)
            clear.bottom = std::min(clear.bottom, box.top);
    }
    const int cell = clusters.cell;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const int label = clusters.ofCell[size_t(y / cell) * size_t(clusters.columns) + size_t(x / cell)];
            if (label >= 0 && noise[size_t(label)])
                mask.clear(x, y);
        }
    }
}

// How far apart two boxes are along one axis; 0 where they overlap.
int gapBetween(int firstStart, int firstEnd, int secondStart, int secondEnd)
{
    return std::max({ 0, secondStart - firstEnd, firstStart - secondEnd });
}

// Two pieces stand on one line when they share at least half the height
// of the lower of them.
bool level(const PixelBox &a, const PixelBox &b)
{
    const int shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return shared * 2 >= std::min(a.height(), b.height());
}

// The content of the page, dust left out; the rules are in contentbox.h.
PixelBox contentWithoutDust(const InkMask &mask)
{
    const int smaller = std::min(mask.width, mask.height);
    const int substantial = std::max(2, smaller / 20);
    const int reachAcross = std::max(1, smaller / 8);
    const int reachAlong = std::max(1, smaller / 25);
    const int digit = std::max(2, smaller / 100);
    const std::vector<PixelBox> clusters = inkClusters(mask).boxes;
    std::vector<uint8_t> print(clusters.size(), 0);
    PixelBox content;
    for (size_t i = 0; i < clusters.size(); ++i) {
        const PixelBox &box = clusters[i];
        if (box.width() >= substantial || box.height() >= substantial) {
            print[i] = 1;
            content = unite(content, box);
        }
    }
    if (content.isEmpty())
        return {};
    // Near the body counts from the body itself, so that a page number
    // does not carry the reach on to a speck beyond it.
    const PixelBox body = content;
    // Print spreads from the body to its neighbours until nothing more
    // joins: a heading's words one after the other along their line.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < clusters.size(); ++i) {
            if (print[i])
                continue;
            const PixelBox &box = clusters[i];
            const int across = gapBetween(body.left, body.right, box.left, box.right);
            const int along = gapBetween(body.top, body.bottom, box.top, box.bottom);
            // Above or below the body within its columns: near it (a
            // folio, a running head) or, on a page whose print ends early,
            // where page numbers stand, in the top or bottom eighth of the
            // page, if it is no smaller than a digit.
            const int middle = (box.top + box.bottom) / 2;
            const bool folio = body.height() * 2 < mask.height && box.height() >= digit
                && (middle * 8 < mask.height || middle * 8 >= mask.height * 7);
            bool joins = across == 0 && (along <= reachAcross || folio);
            // On a line with print, close to it.
            for (size_t j = 0; j < clusters.size() && !joins; ++j) {
                joins = print[j] && level(box, clusters[j])
                    && gapBetween(box.left, box.right, clusters[j].left, clusters[j].right) <= reachAlong;
            }
            if (joins) {
                print[i] = 1;
                content = unite(content, box);
                grew = true;
            }
        }
    }
    // Nearly nothing (a line or two, a smudge the dust rule kept): the page
    // is shown whole rather than as a sliver.
    if (int64_t(content.width()) * content.height() * kNearlyNothing < int64_t(mask.width) * mask.height)
        return {};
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
    clearEdgePieces(mask, content.clear);
    if (bleedsOffAnEdge(mask))
        return { whole, whole };
    content.ink = contentWithoutDust(mask);
    return content;
}

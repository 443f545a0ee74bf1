#include "reflow/inkpieces.h"

#include <algorithm>
#include <numeric>

namespace {

// Darker than this is ink: print, whatever its grey, stays well below it,
// and the paper of a toned scan is white by now (einktone.h).
constexpr int kInkLevel = 160;
// A strongly coloured pixel is ink too, however bright (a yellow square, a
// red rule); the paper of a colour scan, yellowed as it may be, is not.
constexpr int kColourfulness = 96;

struct Run {
    int row = 0;
    int left = 0;
    int right = 0; // one past the last ink pixel
    int label = 0;
};

int find(std::vector<int> &parent, int label)
{
    while (parent[size_t(label)] != label) {
        parent[size_t(label)] = parent[size_t(parent[size_t(label)])];
        label = parent[size_t(label)];
    }
    return label;
}

bool isInk(const ImageView &image, const unsigned char *row, int x)
{
    if (image.channels == 1)
        return row[x] < kInkLevel;
    const unsigned char *pixel = row + size_t(x) * 3;
    const auto [low, high] = std::minmax({ pixel[0], pixel[1], pixel[2] });
    return (pixel[0] * 3 + pixel[1] * 6 + pixel[2]) / 10 < kInkLevel || high - low > kColourfulness;
}

} // namespace

std::vector<InkPiece> findInkPieces(const ImageView &image)
{
    std::vector<Run> runs;
    std::vector<int> parent;
    size_t previousBegin = 0;
    size_t previousEnd = 0;
    for (int y = 0; y < image.height; ++y) {
        const unsigned char *row = image.pixels + size_t(y) * image.rowBytes;
        const size_t begin = runs.size();
        size_t above = previousBegin;
        for (int x = 0; x < image.width;) {
            if (!isInk(image, row, x)) {
                ++x;
                continue;
            }
            Run run { y, x, x, int(parent.size()) };
            while (x < image.width && isInk(image, row, x))
                ++x;
            run.right = x;
            parent.push_back(run.label);
            // Runs of the row above that touch this one, corners included.
            while (above < previousEnd && runs[above].right < run.left)
                ++above;
            for (size_t other = above; other < previousEnd && runs[other].left <= run.right; ++other) {
                const int a = find(parent, runs[other].label);
                const int b = find(parent, run.label);
                if (a != b)
                    parent[size_t(std::max(a, b))] = std::min(a, b);
            }
            runs.push_back(run);
        }
        previousBegin = begin;
        previousEnd = runs.size();
    }
    std::vector<int> index(parent.size(), -1);
    std::vector<InkPiece> pieces;
    for (const Run &run : runs) {
        const int root = find(parent, run.label);
        if (index[size_t(root)] < 0) {
            index[size_t(root)] = int(pieces.size());
            pieces.push_back({ { run.left, run.row, run.right, run.row + 1 }, 0 });
        }
        InkPiece &piece = pieces[size_t(index[size_t(root)])];
        piece.box.left = std::min(piece.box.left, run.left);
        piece.box.right = std::max(piece.box.right, run.right);
        piece.box.bottom = std::max(piece.box.bottom, run.row + 1);
        piece.pixels += run.right - run.left;
    }
    return pieces;
}

#include "page/pagetrim.h"

#include <algorithm>

namespace {

constexpr int kPreviewSide = 600;
constexpr int kMarginPerMille = 20;
// No trimmed page is narrower or shorter than this share of its page, so
// that once fitted to the screen it is at least a third of what the whole
// page would be there: sparse print is shown amid some paper, not as a strip.
constexpr int kLeastShare = 3;

// Page pixels [begin, end) that preview pixels [first, last) cover, cut to
// the page; offset is how far the preview's squares start before the page.
void toPage(int first, int last, int reduction, int offset, int size, int *begin, int *end)
{
    *begin = std::clamp(first * reduction - offset, 0, size);
    *end = std::clamp(last * reduction - offset, 0, size);
}

// Widens [begin, end) evenly to a third of size where it is less, kept
// within [clearBegin, clearEnd) where that is wide enough, else within the page.
void widenToLeast(int size, int clearBegin, int clearEnd, int *begin, int *end)
{
    const int least = (size + kLeastShare - 1) / kLeastShare;
    if (*end - *begin >= least)
        return;
    const bool clearWideEnough = clearEnd - clearBegin >= least;
    const int low = clearWideEnough ? clearBegin : 0;
    const int high = clearWideEnough ? clearEnd : size;
    const int start = std::clamp((*begin + *end - least) / 2, low, high - least);
    *begin = std::min(*begin, start);
    *end = std::max(*end, start + least);
}

} // namespace

PagePreview previewFor(int pageWidth, int pageHeight)
{
    return { pageWidth, pageHeight, std::max(1, std::min(pageWidth, pageHeight) / kPreviewSide) };
}

DjvuRect trimmedArea(const PagePreview &preview, const PageContent &content)
{
    const int width = preview.pageWidth;
    const int height = preview.pageHeight;
    if (content.ink.isEmpty())
        return { 0, 0, width, height };
    // One preview pixel more on every side: a stroke's edge that covers too
    // little of a preview pixel to count there is still kept.
    const PixelBox &ink = content.ink;
    const PixelBox &clear = content.clear;
    const int r = preview.reduction;
    const int offset = preview.rowOffset();
    int inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0;
    int clearLeft = 0, clearRight = 0, clearTop = 0, clearBottom = 0;
    toPage(ink.left - 1, ink.right + 1, r, 0, width, &inkLeft, &inkRight);
    toPage(ink.top - 1, ink.bottom + 1, r, offset, height, &inkTop, &inkBottom);
    toPage(clear.left, clear.right, r, 0, width, &clearLeft, &clearRight);
    toPage(clear.top, clear.bottom, r, offset, height, &clearTop, &clearBottom);
    // The margin never reaches back into an edge band, but ink always wins.
    const int margin = (std::min(width, height) * kMarginPerMille + 500) / 1000;
    int left = std::min(inkLeft, std::max(inkLeft - margin, clearLeft));
    int right = std::max(inkRight, std::min(inkRight + margin, clearRight));
    int top = std::min(inkTop, std::max(inkTop - margin, clearTop));
    int bottom = std::max(inkBottom, std::min(inkBottom + margin, clearBottom));
    widenToLeast(width, clearLeft, clearRight, &left, &right);
    widenToLeast(height, clearTop, clearBottom, &top, &bottom);
    return { left, top, right - left, bottom - top };
}

/*
 * Maps the words of a page's text layer from page pixels onto a picture of part of that page.
 * readPageWords fetches the text through the plug-in and keeps the words of the requested half.
 * placeWord scales each word's box and line box with mapSpan and drops the words that fall outside
 * the picture.
 */
#include "decode/pagewords.h"

#include "common/converterror.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One direction of the mapping: the span [begin, begin + length) of page
// pixels onto the picture, cut to the picture. False when nothing is left.
bool mapSpan(int begin, int length, int areaBegin, int areaLength, int size, int *mappedBegin, int *mappedLength)
{
    // Picture pixels per page pixel. With size 500 and areaLength 1000 the scale is 0.5, so a span
    // at 300 of length 41 with areaBegin 100 maps to 100 to 120.5, giving begin 100 and length 21.
    const double scale = double(size) / areaLength;
    const double first = std::clamp((begin - areaBegin) * scale, 0.0, double(size));
    const double last = std::clamp((begin + length - areaBegin) * scale, 0.0, double(size));
    if (last <= first)
        return false;
    *mappedBegin = std::min(int(std::floor(first)), size - 1);
    *mappedLength = std::max(1, std::min(int(std::ceil(last)), size) - *mappedBegin);
    return true;
}

} // namespace

bool placeWord(const DjvuTextWord &word, const DjvuRect &area, int width, int height, PageWord *placed)
{
    if (!mapSpan(word.box.x, word.box.width, area.x, area.width, width, &placed->x, &placed->width)
        || !mapSpan(word.box.y, word.box.height, area.y, area.height, height, &placed->y, &placed->height))
        return false;
    // A line cut by the trimming still holds the word's rows.
    if (!mapSpan(word.line.y, word.line.height, area.y, area.height, height, &placed->lineY, &placed->lineHeight)) {
        placed->lineY = placed->y;
        placed->lineHeight = placed->height;
    }
    // Widens the line to cover the word's own box, so the line rows always hold the word's rows.
    const int lineEnd = std::max(placed->lineY + placed->lineHeight, placed->y + placed->height);
    placed->lineY = std::min(placed->lineY, placed->y);
    placed->lineHeight = lineEnd - placed->lineY;
    placed->text = word.text;
    return true;
}

std::vector<PageWord> readPageWords(const PluginLibrary &plugin, DjvuPluginPage *page, const DjvuRect &area, int width,
    int height, const DjvuRect *half)
{
    char error[512] = {};
    // freePageText releases the text on every way out, the throw included; a null result means the
    // plug-in wrote its reason into error.
    const std::unique_ptr<DjvuPageText, decltype(plugin.freePageText)> text(
        plugin.readPageText(page, error, sizeof error), plugin.freePageText);
    if (!text)
        throw ConvertError(error);
    std::vector<PageWord> words;
    const int size = plugin.pageTextSize(text.get());
    for (int index = 0; index < size; ++index) {
        PageWord placed;
        const DjvuTextWord *word = plugin.pageTextWord(text.get(), index);
        if (word && half) {
            // Tests the word's middle in page pixels, before any mapping.
            const int middle = word->box.x + word->box.width / 2;
            if (middle < half->x || middle >= half->x + half->width)
                continue;
        }
        if (word && placeWord(*word, area, width, height, &placed))
            words.push_back(std::move(placed));
    }
    return words;
}

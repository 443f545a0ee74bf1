#include "plugin/textlayer.h"

#include <algorithm>
#include <cstring>

namespace {

// Deep enough for the six zone levels DjVu knows; a deeper (broken) layer
// ends there instead of running the stack out.
constexpr int kMaxZoneDepth = 16;

struct Zone {
    const char *type = nullptr;
    DjvuRect box {};
    miniexp_t contents = miniexp_nil; // smaller zones, or one string
};

// (type xmin ymin xmax ymax contents...), coordinates from the bottom left;
// false for anything else.
bool readZone(miniexp_t expression, int pageHeight, Zone *zone)
{
    miniexp_t at = expression;
    if (!miniexp_consp(at) || !miniexp_symbolp(miniexp_car(at)))
        return false;
    zone->type = miniexp_to_name(miniexp_car(at));
    int corners[4] = {};
    for (int &corner : corners) {
        at = miniexp_cdr(at);
        if (!miniexp_consp(at) || !miniexp_numberp(miniexp_car(at)))
            return false;
        corner = miniexp_to_int(miniexp_car(at));
    }
    const int left = std::min(corners[0], corners[2]);
    const int right = std::max(corners[0], corners[2]);
    const int bottom = std::min(corners[1], corners[3]);
    const int top = std::max(corners[1], corners[3]);
    zone->box = DjvuRect { left, pageHeight - top, right - left, top - bottom };
    zone->contents = miniexp_cdr(at);
    return true;
}

bool hasText(const char *text)
{
    for (; *text; ++text) {
        if (!std::strchr(" \t\r\n\f\v", *text))
            return true;
    }
    return false;
}

void collect(miniexp_t expression, int pageHeight, const DjvuRect *line, int depth, DjvuPageText *text,
    std::vector<std::pair<DjvuRect, DjvuRect>> *boxes)
{
    Zone zone;
    if (depth > kMaxZoneDepth || !readZone(expression, pageHeight, &zone))
        return;
    const bool isLine = std::strcmp(zone.type, "line") == 0;
    const DjvuRect *lineBox = isLine ? &zone.box : line;
    if (miniexp_consp(zone.contents) && miniexp_stringp(miniexp_car(zone.contents))) {
        const char *words = miniexp_to_str(miniexp_car(zone.contents));
        if (words && hasText(words) && zone.box.width > 0 && zone.box.height > 0) {
            text->texts.emplace_back(words);
            boxes->emplace_back(zone.box, lineBox ? *lineBox : zone.box);
        }
        return;
    }
    for (miniexp_t child = zone.contents; miniexp_consp(child); child = miniexp_cdr(child))
        collect(miniexp_car(child), pageHeight, lineBox, depth + 1, text, boxes);
}

// A box on the page as scanned (scannedWidth x scannedHeight, rows from the
// top) onto the page turned by quarter turns counter-clockwise: a turn takes
// the scanned page's right edge to the top.
DjvuRect turned(const DjvuRect &box, int scannedWidth, int scannedHeight, int quarterTurns)
{
    switch (quarterTurns & 3) {
    case 1:
        return { box.y, scannedWidth - box.x - box.width, box.height, box.width };
    case 2:
        return { scannedWidth - box.x - box.width, scannedHeight - box.y - box.height, box.width, box.height };
    case 3:
        return { scannedHeight - box.y - box.height, box.x, box.height, box.width };
    default:
        return box;
    }
}

} // namespace

DjvuPageText collectPageWords(miniexp_t pageText, int width, int height, int quarterTurns)
{
    const bool sideways = (quarterTurns & 1) != 0;
    const int scannedWidth = sideways ? height : width;
    const int scannedHeight = sideways ? width : height;
    DjvuPageText text;
    std::vector<std::pair<DjvuRect, DjvuRect>> boxes;
    collect(pageText, scannedHeight, nullptr, 0, &text, &boxes);
    // The texts are in place now; pointers into them stay valid.
    for (size_t i = 0; i < text.texts.size(); ++i) {
        DjvuRect word = turned(boxes[i].first, scannedWidth, scannedHeight, quarterTurns);
        DjvuRect line = turned(boxes[i].second, scannedWidth, scannedHeight, quarterTurns);
        // Turned sideways, a line runs down the page: a word takes its
        // columns from its line and its rows from itself, where an upright
        // word does it the other way round (its rows are its line's).
        if (sideways) {
            word = { line.x, word.y, line.width, word.height };
            line = word;
        }
        text.words.push_back(DjvuTextWord { word, line, text.texts[i].c_str() });
    }
    return text;
}

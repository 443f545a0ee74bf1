/*
 * Draws a white grey page that holds one sentence, "Page N could not be read", in a built-in
 * bitmap font of 5 by 9 cells, each cell drawn as a square of scale pixels. glyphOf finds a
 * character's bitmap by a linear search of kGlyphs, and advanceOf gives the width in cells that
 * the character takes. drawPlaceholderPage first sums those advances to choose the scale and
 * centre the sentence, then fills each glyph's '#' cells with kInk, clipped to the page.
 */
#include "page/placeholderpage.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 9; // seven rows above the baseline, two below
// The cell after each glyph is left blank as the gap between letters.
constexpr int kAdvance = kGlyphWidth + 1;
constexpr int kSpaceAdvance = 4;
constexpr unsigned char kPaper = 255;
constexpr unsigned char kInk = 60; // dark grey: plainly not part of the scan

struct Glyph {
    char character;
    // Each row is read for kGlyphWidth characters: '#' is ink, any other character leaves paper.
    const char *rows[kGlyphHeight];
};

// Only what the placeholder's one sentence needs.
constexpr Glyph kGlyphs[] = {
    { 'P', { "####.", "#...#", "#...#", "####.", "#....", "#....", "#....", ".....", "....." } },
    { 'a', { ".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....." } },
    { 'b', { "#....", "#....", "####.", "#...#", "#...#", "#...#", "####.", ".....", "....." } },
    { 'c', { ".....", ".....", ".###.", "#....", "#....", "#...#", ".###.", ".....", "....." } },
    { 'd', { "....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", ".....", "....." } },
    { 'e', { ".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....." } },
    { 'g', { ".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###." } },
    { 'l', { ".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....." } },
    { 'n', { ".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....." } },
    { 'o', { ".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....." } },
    { 'r', { ".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", ".....", "....." } },
    { 't', { "..#..", "..#..", "#####", "..#..", "..#..", "..#.#", "...#.", ".....", "....." } },
    { 'u', { ".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", ".....", "....." } },
    { '0', { ".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###.", ".....", "....." } },
    { '1', { "..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....." } },
    { '2', { ".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####", ".....", "....." } },
    { '3', { "#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###.", ".....", "....." } },
    { '4', { "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", ".....", "....." } },
    { '5', { "#####", "#....", "####.", "....#", "....#", "#...#", ".###.", ".....", "....." } },
    { '6', { "..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###.", ".....", "....." } },
    { '7', { "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...", ".....", "....." } },
    { '8', { ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.", ".....", "....." } },
    { '9', { ".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##..", ".....", "....." } },
};

// Null for any character not listed, the space among them; callers draw nothing for it and only
// move on.
const Glyph *glyphOf(char character)
{
    for (const Glyph &glyph : kGlyphs) {
        if (glyph.character == character)
            return &glyph;
    }
    return nullptr;
}

int advanceOf(char character)
{
    // An unlisted character takes a space's narrower advance, so it shows as a gap.
    return glyphOf(character) ? kAdvance : kSpaceAdvance;
}

} // namespace

RenderedPage drawPlaceholderPage(int pageNumber, int width, int height, int dpi)
{
    RenderedPage page;
    // A page of at least 1 by 1 pixels, whatever size is asked for.
    page.width = std::max(1, width);
    page.height = std::max(1, height);
    page.dpi = dpi;
    page.pixels = RenderedPage::Pixels::Grey8;
    page.data = std::make_unique_for_overwrite<unsigned char[]>(page.byteCount());
    std::memset(page.data.get(), kPaper, page.byteCount());

    const std::string text = "Page " + std::to_string(pageNumber) + " could not be read";
    int cells = 0;
    for (const char character : text)
        cells += advanceOf(character);
    // For page 7 there are 19 glyphs and 5 spaces: 19 × 6 + 5 × 4 − 1 = 133 cells. On a 1200 by
    // 1600 page the scale is min(800 / 133, 80 / 9) = min(6, 8) = 6.
    cells -= 1; // no gap after the last letter
    // About two thirds of the page's width, and never taller than a
    // twentieth of it, so the sentence reads as a note, not a title.
    const int scale = std::max(1, std::min(page.width * 2 / 3 / cells, page.height / 20 / kGlyphHeight));
    // Centred across the page; a sentence wider than the page starts at its left edge and is
    // clipped on the right.
    int x = std::max(0, (page.width - cells * scale) / 2);
    // The glyphs' middle row sits at two fifths of the page's height.
    const int top = std::max(0, page.height * 2 / 5 - kGlyphHeight * scale / 2);
    for (const char character : text) {
        if (const Glyph *glyph = glyphOf(character)) {
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < kGlyphWidth; ++column) {
                    if (glyph->rows[row][column] != '#')
                        continue;
                    const int left = x + column * scale;
                    // Clipped at the right edge; a cell that starts past it gives left ≥ right and
                    // is skipped below.
                    const int right = std::min(page.width, left + scale);
                    // Rows past the page's bottom are not drawn.
                    for (int y = top + row * scale; y < std::min(page.height, top + (row + 1) * scale); ++y) {
                        if (left < right)
                            std::memset(page.data.get() + size_t(y) * size_t(page.width) + size_t(left), kInk,
                                size_t(right - left));
                    }
                }
            }
        }
        // Moves on by the same advance used to measure the sentence, so it ends where the centring
        // expected.
        x += advanceOf(character) * scale;
    }
    return page;
}

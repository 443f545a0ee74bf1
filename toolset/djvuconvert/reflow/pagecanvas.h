#pragma once

#include "page/contentbox.h"
#include "page/renderedpage.h"

#include <vector>

// A reflowed page being put together: white paper of the screen's size on
// which parts of source pictures are drawn. It stays grey until a part of a
// colour picture comes, so colour stays where it was and a page of print
// costs a third of the memory and work.
class PageCanvas {
public:
    PageCanvas(int width, int height);

    // Draws the part from of the picture into width x height pixels at x, y,
    // averaging where it is made smaller. Ink drawn over ink keeps the darker,
    // so parts that touch do not wipe each other out; what lies beyond the
    // page is cut off.
    void draw(const RenderedPage &picture, const PixelBox &from, int x, int y, int width, int height);
    void addWord(PageWord word) { m_page.words.push_back(std::move(word)); }
    RenderedPage take();

private:
    void makeColour();

    RenderedPage m_page;
};

#pragma once

#include "plugin/djvuplugin.h"

#include <libdjvu/ddjvuapi.h>

#include <cstddef>

// Drawing a decoded page, or a part of it, at a given size into the
// caller's rows, top row first: grey or RGB (DJVU_PIXELS_GREY8 or _RGB24).

// Whether the request can be drawn: a known pixel layout, a size of at
// least one pixel, and an area inside the page (info's size).
bool canRender(const DjvuPageInfo &info, int pixels, const DjvuRect &area, int width, int height);

// The area of the page scaled to width x height. False when DjVuLibre
// draws nothing: a page without any layer, or one whose layers failed.
bool renderPagePart(ddjvu_page_t *page, const DjvuPageInfo &info, int pixels, const DjvuRect &area, int width,
    int height, unsigned char *buffer, size_t rowBytes);

// White paper, for a page that holds nothing but its size.
void fillWhite(int pixels, int width, int height, unsigned char *buffer, size_t rowBytes);

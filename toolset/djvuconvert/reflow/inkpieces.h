#pragma once

#include "page/contentbox.h"

#include <vector>

// A connected piece of ink (8-connected pixels darker than the paper's
// middle grey): a letter, a part of one, a speck, a rule or a figure.
struct InkPiece {
    PixelBox box;
    int pixels = 0; // how many ink pixels it has
};

// Every piece of ink on the picture, in no particular order. A colour
// picture is judged by its brightness and by how strongly coloured it is. Labelled run by run, so a page of
// several million pixels costs a few tens of milliseconds.
std::vector<InkPiece> findInkPieces(const ImageView &image);

#pragma once

#include "renderedpage.h"

#include <string>

// How a page goes into the TIFF: pixel layout, size and compression, chosen
// from what the page is made of.
struct PageEncoding {
    enum class Compression { Group4, Jpeg, Deflate };

    RenderedPage::Pixels pixels = RenderedPage::Pixels::Bitonal;
    Compression compression = Compression::Group4;
    int width = 0;
    int height = 0;
    int dpi = 0;
};

// kind is the plug-in's DjvuPageKind.
PageEncoding chooseEncoding(int kind, int width, int height, int dpi);

// A picture page whose colours are all greys is written as grey: a third of
// the data for every later step.
bool isGreyOnly(const RenderedPage &page);
void convertToGrey(RenderedPage &page);

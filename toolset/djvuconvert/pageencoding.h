#pragma once

#include "renderedpage.h"

// How a page is rendered for the TIFF: pixel layout and size, chosen from
// what the page is made of and how large it is.
struct PageEncoding {
    RenderedPage::Pixels pixels = RenderedPage::Pixels::Grey8;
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

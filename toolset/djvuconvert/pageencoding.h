#pragma once

#include "encodedpage.h"
#include "pagefit.h"
#include "renderedpage.h"

// How a page is rendered for the TIFF: pixel layout and size, chosen from
// what the page is made of and how large it is.
struct PageEncoding {
    RenderedPage::Pixels pixels = RenderedPage::Pixels::Grey8;
    int greyBits = 4; // for a page that is stored grey
    int width = 0;
    int height = 0;
    int dpi = 0;
};

// kind is the plug-in's DjvuPageKind; width x height is the part of the page
// to render (the whole page, or what trimming keeps of it). It is fitted into
// calibre's picture box and, when fit names a screen, into that too, keeping
// its proportions (a landscape page stays landscape and only gets smaller);
// nothing is enlarged.
PageEncoding chooseEncoding(int kind, int width, int height, int dpi, const PageFit &fit = {});

// A picture page whose colours are all greys is written as grey: a third of
// the data for every later step.
bool isGreyOnly(const RenderedPage &page);
void convertToGrey(RenderedPage &page);

// A grey page as a PNG of a few grey levels, a colour page as a JPEG. With
// cover, the page also comes as a JPEG file in coverJpeg.
EncodedPage encodePage(const RenderedPage &page, bool cover = false);

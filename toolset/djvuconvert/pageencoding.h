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

// What the pages are compressed into.
struct PageFormats {
    // A grey page's own picture: a PNG or GIF of a few grey levels, or a
    // grey JPEG.
    EncodedPage::Format grey = EncodedPage::Format::Png;
    bool jpegPages = false; // every page also as a JPEG file
    bool jpegCover = false; // the first page also as a JPEG file

    bool wantsJpeg(int pageIndex) const { return jpegPages || (jpegCover && pageIndex == 0); }
};

// A colour page as a JPEG, a grey page in the grey format given. With jpeg,
// a page that is no JPEG also comes as one (EncodedPage::jpeg).
EncodedPage encodePage(const RenderedPage &page, EncodedPage::Format grey, bool jpeg);

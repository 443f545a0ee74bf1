#pragma once

#include "encode/encodedpage.h"
#include "page/pagefit.h"
#include "page/renderedpage.h"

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

// A picture page in greys alone (a grey scan) made grey and toned for an
// e-ink screen (einktone.h); a page of print alone is then stored with the
// few grey levels of a bitonal page, one with pictures keeps all 16. Other
// pages are left as they are.
void prepareGreyScan(RenderedPage &page);

// What the pages are compressed into.
// Why a page that is stored as a PNG or GIF also comes as a JPEG.
enum class ExtraJpeg {
    None,
    // The page's picture in the TIFF, which calibre lays the book out with
    // before the page's own picture takes its place: seen only where that
    // cannot be done.
    StandIn,
    // The book's cover, which a reader shows as it is.
    Cover,
};

struct PageFormats {
    // A grey page's own picture: a PNG or GIF of a few grey levels, or a
    // grey JPEG.
    EncodedPage::Format grey = EncodedPage::Format::Png;
    bool jpegPages = false; // every page also as a JPEG file
    bool jpegCover = false; // the first page also as a JPEG file

    ExtraJpeg extraJpeg(int pageIndex) const
    {
        return jpegCover && pageIndex == 0 ? ExtraJpeg::Cover : jpegPages ? ExtraJpeg::StandIn : ExtraJpeg::None;
    }
};

// A colour page as a JPEG, a grey page in the grey format given. A page
// that is no JPEG also comes as one (EncodedPage::jpeg) unless extra is None.
EncodedPage encodePage(const RenderedPage &page, EncodedPage::Format grey, ExtraJpeg extra);

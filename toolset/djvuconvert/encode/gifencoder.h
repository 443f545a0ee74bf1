#pragma once

#include "encode/encodedpage.h"
#include "page/renderedpage.h"

// Compresses a grey page, reduced to page.greyBits bits a pixel exactly as
// for its PNG (greylevels.h), into a GIF file: a palette of just those grey
// levels and one image of their indices, for readers that show no PNG. Runs
// on the calling thread like encodeJpeg. Throws ConvertError for a page
// larger than a GIF can hold.
EncodedPage encodeGreyGif(const RenderedPage &page);

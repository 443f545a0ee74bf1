#pragma once

#include "encodedpage.h"
#include "renderedpage.h"

// Compresses a grey page, reduced to page.greyBits bits a pixel, into a PNG
// file and, from the same levels, a deflated TIFF strip. Runs on the calling
// thread like encodeJpeg. Throws ConvertError when libpng or zlib fails.
EncodedPage encodeGreyPng(const RenderedPage &page);

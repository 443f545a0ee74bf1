#pragma once

#include "encode/encodedpage.h"
#include "page/renderedpage.h"

// Compresses a grey page, reduced to page.greyBits bits a pixel, into a PNG
// file. Runs on the calling thread like encodeJpeg. Throws ConvertError when
// libpng fails.
EncodedPage encodeGreyPng(const RenderedPage &page);

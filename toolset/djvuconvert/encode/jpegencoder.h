#pragma once

#include "encode/encodedpage.h"
#include "page/renderedpage.h"

// Compresses a page on the calling thread, so that the decoding threads do
// this work side by side instead of the single thread that writes the TIFF.
// Throws ConvertError when libjpeg fails.
EncodedPage encodeJpeg(const RenderedPage &page, int quality);

#pragma once

#include "page/renderedpage.h"

// The page that stands in the book for one that could not be read: white
// paper of the given size with "Page N could not be read" across its middle,
// so the reader sees where something is missing and the pages after it keep
// their places. Drawn with a small built-in font, as the converter links no
// graphics library.
RenderedPage drawPlaceholderPage(int pageNumber, int width, int height, int dpi);

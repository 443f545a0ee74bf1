#pragma once

#include "page/renderedpage.h"

// The page mirrored left to right, its text layer's words with it (their
// text unchanged). The flow lays lines out from the left: a page read from
// right to left goes through it mirrored, and its book pages come out
// mirrored back, so every glyph is as it was and the words read in order.
RenderedPage mirroredPage(const RenderedPage &page);

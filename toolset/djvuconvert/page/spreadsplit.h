#pragma once

#include "page/contentbox.h"

// Two-page scans: books are often scanned open, both pages in one picture,
// which on a small screen leaves each page unreadably small. Such a page is
// landscape and has a white gutter near its middle with print on both sides
// of it; a landscape page without one (a wide table, a map, a plate) is one
// page and stays whole.
//
// What counts as white: a column of the picture that holds at most a speck
// or two of ink (kInkContrast darker than the paper, the picture's most
// common grey) between its top and bottom eighth, where a scanner's shadow
// runs across the whole spread. The gutter is the widest run of white
// columns whose middle lies within the middle third of the picture; it must
// be at least 3 % of the picture's width, as two inner margins are, where
// the gap between two columns of a table is narrower. Each side must show
// ink in at least a quarter of its columns: a page of print, not a stray
// mark beside an empty page.

// The column (on the picture given, grey or RGB) at which the page divides
// into its two pages, the middle of the gutter; -1 when it is no spread.
int findSpreadGutter(const ImageView &image);

#pragma once

#include "reflow/sourcepage.h"

#include <memory>

// Takes a page apart into what reflowing moves (sourcepage.h), from its
// pixels alone:
// - ink is cut into connected pieces; letters give the usual letter height,
//   pieces much taller or wider than it are no text (figures, rules);
// - the page is cut along white bands, across first and then down, again and
//   again (columns are the white gaps down the page, several letters wide),
//   which also gives the reading order, column by column;
// - a part with a large piece is a figure; in any other, lines are the bands
//   where letters are dense, their baseline where most letters end;
// - words are the pieces of a line closer than a word space, which is told
//   from a letter space by the gaps of the whole page;
// - small pieces (full stops, dots, hyphens) belong to the line they sit on;
//   the rest, away from any line, is dust and dropped;
// - a paragraph starts with an indent, after a short line or after a gap;
// - a single short line above or below the body in the type of the body (a
//   running head, a page number) is left out.
// Where the page has a text layer (RenderedPage::words) its words take the
// place of the pieces' words on the lines they stand on, so every word
// keeps its text; a hyphen that ends a line is told by its text then.
SourcePage readSourcePage(int pageIndex, std::shared_ptr<const RenderedPage> picture);

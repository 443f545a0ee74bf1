#pragma once

#include "book/mobiheader.h"
#include "book/mobiindex.h"
#include "book/tocentry.h"

#include <QList>

#include <functional>
#include <optional>

// The table of contents of a MOBI or KF8 part from its NCX index: each entry
// a label (a string of the index), a heading level, a text position and, in
// KF8, the entry's parent. Entries come out depth first, as a reader lists
// them, whatever order the index keeps them in.
//
// entryPosition gives an entry's position in the part's markup (nothing
// when it has none); pagePositions are the markup positions of the pages in
// reading order. An entry points at the first page at or after it.
QList<TocEntry> readMobiToc(const MobiIndex &ncx, const MobiHeader &header,
    const std::function<std::optional<qsizetype>(const MobiIndex::Entry &)> &entryPosition,
    const QList<qsizetype> &pagePositions);

#pragma once

#include <QString>

// One entry of a book's table of contents, in reading order: as a book is
// read back, and as the writers take the document's outline.
struct TocEntry {
    QString title;
    int level = 0; // 0 for a top-level entry, 1 below it, ...
    // Index into BookContents::pages of the first page at or after the
    // entry's target; -1 when the target cannot be tied to a page. A writer
    // takes only entries that lead to a page it was given.
    int pageIndex = -1;
};

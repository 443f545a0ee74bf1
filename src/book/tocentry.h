#pragma once

#include <QString>

// One entry of a book's table of contents, in reading order.
struct TocEntry {
    QString title;
    int level = 0; // 0 for a top-level entry, 1 below it, ...
    // Index into BookContents::pages of the first page at or after the
    // entry's target; -1 when the target cannot be tied to a page.
    int pageIndex = -1;
};

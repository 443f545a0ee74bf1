#pragma once

#include "protocol/bookinfo.h"

#include <string>
#include <vector>

// One item of the outline as it goes into the PDF.
struct OutlineNode {
    std::string title;
    int pageIndex = 0; // counted from 0, inside the document
    std::vector<OutlineNode> children;
};

// Nests the entries by their levels. A level deeper than the entry before by
// more than one counts as one deeper: the entry becomes a child of the nearest
// entry above it with a smaller level, and a sibling of those between with
// a level not smaller than its own. An entry whose page lies outside the
// document's pageCount pages leads to its first kept child's page and keeps
// its children; one without a kept child is left out.
std::vector<OutlineNode> buildOutlineTree(const std::vector<BookInfo::Entry> &entries, int pageCount);

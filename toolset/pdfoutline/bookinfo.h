#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One line of the document's outline as DjVuConvert lists it.
struct OutlineEntry {
    int level = 1; // 1 = top level
    long long page = 1; // counted from 1; may lie outside the document
    std::string title; // UTF-8
};

// What DjVuConvert found out about the document: its title, author and
// outline, in document order. Empty texts were not given.
struct BookInfo {
    std::string title;
    std::string author;
    std::vector<OutlineEntry> entries;
};

// Reads the info file: UTF-8, one record a line, fields separated by TAB:
//   title<TAB>text
//   author<TAB>text
//   entry<TAB>LEVEL<TAB>PAGE<TAB>TITLE
// The last field runs to the end of the line. Records of other kinds are
// skipped, so that DjVuConvert can list more than this tool uses. Throws
// OutlineError when the file cannot be read or an entry is malformed.
BookInfo readBookInfo(const std::filesystem::path &path);

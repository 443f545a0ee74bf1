#pragma once

#include "decode/pluginlibrary.h"

#include <string>
#include <vector>

// What the info file tells about the document: title, author and outline,
// cleaned up for a line-based file and for XML (booktext.h).
struct BookOutline {
    struct Entry {
        int level = 1; // 1 for the top level
        int page = 1; // counted from 1
        std::string title;
    };

    std::string title; // empty when the document has none
    std::string author;
    std::string language; // as the metadata says it, not yet a tag
    std::string date; // "YYYY", "YYYY-MM" or "YYYY-MM-DD" from the metadata, else empty
    // The reading direction the metadata states (its key "direction" or
    // "page-progression-direction"), as it says it; empty when it states none.
    std::string direction;
    std::vector<Entry> entries; // in document order

    // Reads the open document's metadata and outline through the plug-in.
    // An entry without a title is left out and its children move up one
    // level; one that leads to no page of the document leads where its first
    // child does, and without a child is left out. A title left blank by the
    // cleaning reads "Page N". Throws ConvertError when the plug-in fails.
    static BookOutline read(const PluginLibrary &plugin, DjvuPluginDocument *document, int pageCount);
};

#pragma once

#include <zip.h>

#include <string>
#include <vector>

// The entries one call works on: the named ones (all when no name is given)
// minus the excluded ones, in archive order.
struct EntrySelection {
    std::vector<zip_uint64_t> indices;
    std::vector<std::string> unmatchedNames;
};

EntrySelection selectEntries(zip_t *archive, const std::vector<std::string> &includes,
    const std::vector<std::string> &excludes, bool caseSensitive);

/*
 * Picks the archive indices one extraction call works on. Include and exclude names are turned
 * into match keys, and each archive name is turned into a key the same way. An entry is kept when
 * it is among the includes (or none are given) and not among the excludes, so an exclude always
 * wins over an include. Includes that matched nothing come back in the caller's own spelling.
 */
#include "entryselection.h"

#include "entryname.h"

#include <unordered_map>
#include <unordered_set>

namespace {

// Include names, exclude names and entry names all go through this one function, so they are
// normalised alike before they are compared.
std::string matchKey(const std::string &name, bool caseSensitive)
{
    const std::string key = withForwardSlashes(name);
    return caseSensitive ? key : foldCase(key);
}

} // namespace

EntrySelection selectEntries(zip_t *archive, const std::vector<std::string> &includes,
    const std::vector<std::string> &excludes, bool caseSensitive)
{
    std::unordered_map<std::string, bool> included; // key -> matched yet
    for (const std::string &name : includes)
        included.emplace(matchKey(name, caseSensitive), false);
    std::unordered_set<std::string> excluded;
    for (const std::string &name : excludes)
        excluded.insert(matchKey(name, caseSensitive));

    EntrySelection selection;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (!name)
            continue;
        const std::string key = matchKey(name, caseSensitive);
        if (!included.empty()) {
            auto found = included.find(key);
            if (found == included.end())
                continue;
            found->second = true;
        }
        if (excluded.count(key))
            continue;
        selection.indices.push_back(static_cast<zip_uint64_t>(i));
    }
    // An include given twice that matched nothing is reported twice.
    for (const std::string &name : includes)
        if (!included[matchKey(name, caseSensitive)])
            selection.unmatchedNames.push_back(name);
    return selection;
}

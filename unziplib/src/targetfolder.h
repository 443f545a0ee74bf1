#pragma once

#include "folderref.h"

#include <ctime>
#include <string>
#include <vector>

// The folder an extraction writes into. Every folder below it is reached
// step by step without following symbolic links (or, on Windows, junctions),
// so a link planted in the tree can never send a write outside it.
class TargetFolder {
public:
    TargetFolder() = default;
    TargetFolder(const TargetFolder &) = delete;
    TargetFolder &operator=(const TargetFolder &) = delete;
    ~TargetFolder();

    // Opens the caller's folder, creating it when missing. Empty means the
    // current folder.
    bool open(const std::string &path, std::string &error);

    // The folder made of the given components under the target folder,
    // created where missing; null with an error text when a step is not a
    // real folder. It stays owned by this object and valid until the next
    // call.
    const FolderRef *folder(const std::vector<std::string> &components, std::string &error);

private:
    void forgetCachedFolder();

    bool m_open = false;
    FolderRef m_root {};
    // Entries arrive grouped by folder, so the last folder reached is kept.
    std::vector<std::string> m_cachedPath;
    bool m_haveCached = false;
    FolderRef m_cached {};
};

// What sits at a name inside a folder, links not followed.
struct ExistingFile {
    bool exists = false;
    bool isFolder = false;
    std::time_t modified = 0;
};

ExistingFile inspectExisting(const FolderRef &folder, const std::string &name);

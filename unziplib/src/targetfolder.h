#pragma once

#include <ctime>
#include <string>
#include <vector>

// The folder an extraction writes into. Every folder and file below it is
// reached step by step from an open handle without following symbolic links,
// so a link planted in the tree (or in the archive) can never send a write
// outside it.
class TargetFolder {
public:
    TargetFolder() = default;
    TargetFolder(const TargetFolder &) = delete;
    TargetFolder &operator=(const TargetFolder &) = delete;
    ~TargetFolder();

    // Opens the caller's folder, creating it when missing. Empty means the
    // current folder.
    bool open(const std::string &path, std::string &error);

    // The handle of the folder made of the given components under the target
    // folder, created where missing; -1 with an error text when a step is
    // not a real folder. The handle stays owned by this object.
    int folder(const std::vector<std::string> &components, std::string &error);

private:
    void forgetCachedFolder();

    int m_root = -1;
    // Entries arrive grouped by folder, so the last folder reached is kept.
    std::vector<std::string> m_cachedPath;
    int m_cached = -1;
};

// What sits at a name inside a folder, links not followed.
struct ExistingFile {
    bool exists = false;
    bool isFolder = false;
    std::time_t modified = 0;
};

ExistingFile inspectExisting(int folder, const std::string &name);

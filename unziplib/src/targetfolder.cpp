/*
 * Reaches folders under the target on POSIX by opening one step at a time relative to the previous
 * descriptor, each with O_NOFOLLOW and O_DIRECTORY, so a link or a file at any step stops the
 * walk. The root descriptor lives as long as the object. The last folder reached stays open and is
 * handed out by address until a different path is asked for.
 */
#ifndef _WIN32
#include "targetfolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

int openOrCreateStep(int parent, const std::string &name, std::string &error)
{
    int handle = openat(parent, name.c_str(), FolderFlags);
    if (handle < 0 && errno == ENOENT) {
        // EEXIST is tolerated when the folder appeared in the meantime. The reopen below still
        // uses O_NOFOLLOW, so a link put there is refused too.
        if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot create folder \"" + name + "\": " + std::strerror(errno);
            return -1;
        }
        handle = openat(parent, name.c_str(), FolderFlags);
    }
    if (handle < 0) {
        const bool isLinkOrFile = errno == ELOOP || errno == ENOTDIR;
        error = isLinkOrFile ? "\"" + name + "\" is not a real folder (a file or a link is in the way)"
                             : "cannot open folder \"" + name + "\": " + std::strerror(errno);
    }
    return handle;
}

} // namespace

TargetFolder::~TargetFolder()
{
    forgetCachedFolder();
    if (m_open)
        close(m_root);
}

bool TargetFolder::open(const std::string &path, std::string &error)
{
    const std::string folder = path.empty() ? std::string(".") : path;
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    // The caller's own path is opened without O_NOFOLLOW, so links inside it are followed. Errors
    // from create_directories are ignored, and any problem shows up here instead.
    m_root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_open = m_root >= 0;
    if (!m_open)
        error = "cannot open target folder \"" + folder + "\": " + std::strerror(errno);
    return m_open;
}

void TargetFolder::forgetCachedFolder()
{
    if (m_haveCached)
        close(m_cached);
    m_haveCached = false;
    m_cachedPath.clear();
}

const FolderRef *TargetFolder::folder(const std::vector<std::string> &components, std::string &error)
{
    if (components.empty())
        return &m_root;
    if (m_haveCached && components == m_cachedPath)
        return &m_cached;
    forgetCachedFolder();
    int current = m_root;
    for (const std::string &component : components) {
        const int next = openOrCreateStep(current, component, error);
        // Each intermediate descriptor is closed once the next step is open, but the root never
        // is.
        if (current != m_root)
            close(current);
        if (next < 0)
            return nullptr;
        current = next;
    }
    m_cached = current;
    m_haveCached = true;
    m_cachedPath = components;
    return &m_cached;
}

ExistingFile inspectExisting(const FolderRef &folder, const std::string &name)
{
    ExistingFile existing;
    struct stat info { };
    // Links are not followed, so a link at the name counts as an existing non-folder. Any failure,
    // not only a missing name, gives exists false.
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return existing;
    existing.exists = true;
    existing.isFolder = S_ISDIR(info.st_mode);
    existing.modified = info.st_mtime;
    return existing;
}
#endif

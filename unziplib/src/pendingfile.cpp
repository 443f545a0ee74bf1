/*
 * Writes one extracted file on POSIX through a descriptor opened relative to the folder handle.
 * create claims a fresh temporary name, write pushes every byte, and commit sets the mode and
 * time, closes the file and renames it onto the final name. Until a rename succeeds the temporary
 * name is kept, so the destructor unlinks a half-written file.
 */
#ifndef _WIN32
#include "pendingfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

PendingFile::PendingFile(const FolderRef &folder, std::string finalName)
    : m_folder(folder)
    , m_finalName(std::move(finalName))
{
}

PendingFile::~PendingFile()
{
    discard();
}

bool PendingFile::create(std::string &error)
{
    // O_EXCL together with O_NOFOLLOW refuses anything already at the name, a link included. Only
    // EEXIST leads to another try with a new name; any other error ends the loop.
    for (int attempt = 0; attempt < 100 && m_handle < 0; ++attempt) {
        m_temporaryName = temporaryFileName();
        m_handle
            = openat(m_folder, m_temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_handle < 0 && errno != EEXIST)
            break;
    }
    if (m_handle < 0) {
        error = systemError("cannot create \"" + m_finalName + "\"");
        m_temporaryName.clear();
    }
    return m_handle >= 0;
}

bool PendingFile::write(const char *data, size_t size, std::string &error)
{
    while (size > 0) {
        const ssize_t written = ::write(m_handle, data, size);
        // Partial writes advance the pointer and loop, and an interrupted call is retried. A zero
        // result counts as failure, so the loop cannot spin.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = systemError("cannot write \"" + m_finalName + "\"");
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool PendingFile::commit(std::optional<mode_t> mode, bool readOnly, std::time_t modified, std::string &error)
{
    struct stat info { };
    // With no stored mode, readOnly keeps the current bits minus every write bit, so a file
    // created as 0644 ends as 0444.
    if (!mode && readOnly && fstat(m_handle, &info) == 0)
        mode = info.st_mode & 0555;
    if (mode && fchmod(m_handle, *mode) != 0) {
        error = systemError("cannot set the permissions of \"" + m_finalName + "\"");
        return false;
    }
    const timespec times[2] = { { modified, 0 }, { modified, 0 } };
    futimens(m_handle, times);
    const int closed = close(m_handle);
    m_handle = -1;
    if (closed != 0) {
        error = systemError("cannot write \"" + m_finalName + "\"");
        return false;
    }
    if (renameat(m_folder, m_temporaryName.c_str(), m_folder, m_finalName.c_str()) != 0) {
        error = systemError("cannot put \"" + m_finalName + "\" in place");
        return false;
    }
    m_temporaryName.clear();
    return true;
}

void PendingFile::discard()
{
    if (m_handle >= 0)
        close(m_handle);
    m_handle = -1;
    if (!m_temporaryName.empty())
        unlinkat(m_folder, m_temporaryName.c_str(), 0);
    m_temporaryName.clear();
}
#endif

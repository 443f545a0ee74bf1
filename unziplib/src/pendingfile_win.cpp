/*
 * Windows counterpart of the pending file, working on full paths under the folder's extended path
 * instead of handles. create makes a new file under a fresh temporary name, write sends the data
 * in bounded pieces, and commit sets the write time, closes the file, marks it read-only when
 * asked and moves it over the final name. discard clears the read-only mark before deleting, so a
 * temporary file left by a failed move can still be removed.
 */
#ifdef _WIN32
#include "pendingfile.h"

#include <windows.h>

namespace {

std::string systemError(const std::string &what)
{
    return what + " (system error " + std::to_string(GetLastError()) + ")";
}

FILETIME toFileTime(std::time_t time)
{
    ULARGE_INTEGER ticks;
    // FILETIME counts 100-nanosecond ticks from another epoch, so seconds are scaled by ten
    // million and shifted by the fixed offset between the two epochs.
    ticks.QuadPart = static_cast<ULONGLONG>(time) * 10000000ULL + 116444736000000000ULL;
    FILETIME fileTime;
    fileTime.dwLowDateTime = ticks.LowPart;
    fileTime.dwHighDateTime = ticks.HighPart;
    return fileTime;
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
    // CREATE_NEW fails when anything exists at the name. Only ERROR_FILE_EXISTS leads to another
    // try with a new temporary name.
    for (int attempt = 0; attempt < 100 && !m_handle; ++attempt) {
        m_temporaryName = temporaryFileName();
        const std::wstring path = m_folder + L"\\" + widen(m_temporaryName, CP_UTF8);
        const HANDLE handle
            = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            m_handle = handle;
        else if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!m_handle) {
        error = systemError("cannot create \"" + m_finalName + "\"");
        m_temporaryName.clear();
    }
    return m_handle != nullptr;
}

bool PendingFile::write(const char *data, size_t size, std::string &error)
{
    while (size > 0) {
        // WriteFile takes a DWORD length, so larger buffers go out in pieces of at most 0x40000000
        // bytes. A zero count counts as failure, so the loop cannot spin.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(m_handle, data, chunk, &written, nullptr) || written == 0) {
            error = systemError("cannot write \"" + m_finalName + "\"");
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Windows keeps no Unix permission bits; a file stored without owner write
// access, or marked read-only by a DOS archiver, becomes read-only.
bool PendingFile::commit(std::optional<unsigned> permissions, bool readOnly, std::time_t modified, std::string &error)
{
    const FILETIME time = toFileTime(modified);
    SetFileTime(m_handle, nullptr, nullptr, &time);
    const bool closed = CloseHandle(m_handle) != 0;
    m_handle = nullptr;
    if (!closed) {
        error = systemError("cannot write \"" + m_finalName + "\"");
        return false;
    }
    const std::wstring temporary = m_folder + L"\\" + widen(m_temporaryName, CP_UTF8);
    const std::wstring final = m_folder + L"\\" + widen(m_finalName, CP_UTF8);
    // The read-only mark goes on the temporary path after closing and before the move, so the
    // final name appears already read-only.
    if (readOnly || (permissions && !(*permissions & 0200)))
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_READONLY);
    if (!MoveFileExW(temporary.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = systemError("cannot put \"" + m_finalName + "\" in place");
        return false;
    }
    m_temporaryName.clear();
    return true;
}

void PendingFile::discard()
{
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = nullptr;
    if (!m_temporaryName.empty()) {
        const std::wstring temporary = m_folder + L"\\" + widen(m_temporaryName, CP_UTF8);
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
    }
    m_temporaryName.clear();
}
#endif

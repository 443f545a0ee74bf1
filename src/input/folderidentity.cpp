/*
 * Finds the volume and node number of the folder a path leads to, so two paths reaching the same
 * folder can be told apart from different folders; the answer is nullopt when the platform cannot
 * say.
 */
#include "input/folderidentity.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN
std::optional<FolderIdentity> folderIdentity(const QString &folder)
{
    // Backup semantics let a folder be opened; no access right is asked for.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(folder.utf16()), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = GetFileInformationByHandle(handle, &information);
    // The handle is closed before the result is checked, so it is released whether or not the
    // lookup succeeded.
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    // The 64-bit file index is built from its two 32-bit halves.
    return FolderIdentity { information.dwVolumeSerialNumber,
        (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow };
}
#else
std::optional<FolderIdentity> folderIdentity(const QString &folder)
{
    // A path with an embedded NUL cannot be handed to stat, so its identity is unknown.
    if (folder.contains(QChar(u'\0')))
        return std::nullopt;
    struct stat info { };
    // stat follows links, so a link gives the identity of the folder it leads to.
    if (stat(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    return FolderIdentity { quint64(info.st_dev), quint64(info.st_ino) };
}
#endif

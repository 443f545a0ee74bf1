#include "input/folderentries.h"

#include "platform/runtimeerror.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDirIterator>
#include <QFileInfo>

#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {
[[noreturn]] void raisePathNotFound()
{
    throw RuntimeError(ErrorNumber::PathNotFound, QStringLiteral("Path not found"));
}

[[noreturn]] void raisePermissionDenied()
{
    throw RuntimeError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied"));
}

#ifdef Q_OS_WIN
std::optional<FolderIdentity> identityOf(const QString &folder)
{
    // Backup semantics let a folder be opened; no access right is asked for.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(folder.utf16()), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FolderIdentity { information.dwVolumeSerialNumber,
        (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow };
}
#else
std::optional<FolderIdentity> identityOf(DIR *directory)
{
    struct stat info { };
    if (fstat(dirfd(directory), &info) != 0)
        return std::nullopt;
    return FolderIdentity { quint64(info.st_dev), quint64(info.st_ino) };
}

// Links and file systems without entry types need one stat to tell a folder.
EntryKind kindOf(const QByteArray &folder, const dirent &entry)
{
    if (entry.d_type == DT_DIR)
        return EntryKind::Folder;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return EntryKind::Other;
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    path += entry.d_name;
    struct stat info { };
    return stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::Other;
}
#endif
} // namespace

#ifdef Q_OS_WIN
QStringList readFolderEntries(const QString &folder, EntryKind kind, std::optional<FolderIdentity> *identity)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        raisePathNotFound();
    if (!info.isReadable())
        raisePermissionDenied();
    if (identity)
        *identity = identityOf(folder);
    QStringList names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if ((entry.isDir() ? EntryKind::Folder : EntryKind::Other) == kind)
            names.append(entry.fileName());
    }
    return names;
}
#else
QStringList readFolderEntries(const QString &folder, EntryKind kind, std::optional<FolderIdentity> *identity)
{
    if (folder.contains(QChar(u'\0')))
        raisePathNotFound();
    const QByteArray native = QFile::encodeName(folder);
    DIR *directory = opendir(native.constData());
    if (!directory) {
        if (errno == EACCES || errno == EPERM)
            raisePermissionDenied();
        raisePathNotFound();
    }
    if (identity)
        *identity = identityOf(directory);
    // Only the names asked for are decoded: a scan reads every folder twice,
    // once for its subfolders and once for its files.
    QStringList names;
    while (const dirent *entry = readdir(directory)) {
        if (kindOf(native, *entry) == kind)
            names.append(QFile::decodeName(entry->d_name));
    }
    closedir(directory);
    return names;
}
#endif

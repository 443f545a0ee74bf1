#include "input/folderentries.h"

#include "platform/fileattributes.h"
#include "platform/runtimeerror.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDirIterator>
#include <QFileInfo>

#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

// Links and file systems without entry types need one lookup to tell a
// folder; it is made relative to the open folder.
EntryKind kindOf(DIR *directory, const dirent &entry)
{
    if (entry.d_type == DT_DIR)
        return EntryKind::Folder;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return EntryKind::Other;
    struct stat info { };
    const bool folder = fstatat(dirfd(directory), entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    return folder ? EntryKind::Folder : EntryKind::Other;
}

// Reads and closes the folder. Only the names asked for are decoded: a scan
// reads every folder twice, once for its subfolders and once for its files.
QStringList readEntries(DIR *directory, EntryKind kind, std::optional<FolderIdentity> *identity)
{
    if (identity)
        *identity = identityOf(directory);
    QStringList names;
    while (true) {
        errno = 0; // tells the end of the listing from a failure
        const dirent *entry = readdir(directory);
        if (!entry)
            break;
        if (kindOf(directory, *entry) == kind)
            names.append(QFile::decodeName(entry->d_name));
    }
    // A folder removed after it was opened is as gone as one never found.
    const bool removed = errno == ENOENT;
    closedir(directory);
    if (removed)
        raisePathNotFound();
    return names;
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
    DIR *directory = opendir(QFile::encodeName(folder).constData());
    if (!directory) {
        if (errno == EACCES || errno == EPERM)
            raisePermissionDenied();
        raisePathNotFound();
    }
    return readEntries(directory, kind, identity);
}
#endif

#ifdef Q_OS_WIN
ScannedFolder::ScannedFolder(const QString &folder)
    : m_folder(folder)
{
}

ScannedFolder::~ScannedFolder() = default;

bool ScannedFolder::exists() const
{
    return FolderExists(m_folder);
}

QStringList ScannedFolder::entries(EntryKind kind, std::optional<FolderIdentity> *identity)
{
    return readFolderEntries(m_folder, kind, identity);
}
#else
ScannedFolder::ScannedFolder(const QString &folder)
    : m_folder(folder)
{
    // O_DIRECTORY refuses anything but a folder before it is opened, so no
    // device or FIFO is ever touched.
    if (!folder.isEmpty() && !folder.contains(QChar(u'\0')))
        m_descriptor = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

ScannedFolder::~ScannedFolder()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

// A folder that could not be opened may still exist (one that cannot be
// read): the lookup by path decides, as it would without the opening.
bool ScannedFolder::exists() const
{
    return m_descriptor >= 0 || FolderExists(m_folder);
}

// A folder that could not be opened is listed by path, with its errors.
QStringList ScannedFolder::entries(EntryKind kind, std::optional<FolderIdentity> *identity)
{
    if (m_descriptor < 0)
        return readFolderEntries(m_folder, kind, identity);
    DIR *directory = fdopendir(m_descriptor);
    if (!directory)
        raisePathNotFound();
    m_descriptor = -1; // the listing owns it now
    return readEntries(directory, kind, identity);
}
#endif

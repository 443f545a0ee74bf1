#include "input/folderentries.h"

#include "platform/runtimeerror.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDirIterator>
#include <QFileInfo>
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

#ifndef Q_OS_WIN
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
void readFolderEntries(const QString &folder, const std::function<void(const QString &, EntryKind)> &visit)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        raisePathNotFound();
    if (!info.isReadable())
        raisePermissionDenied();
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        visit(entry.fileName(), entry.isDir() ? EntryKind::Folder : EntryKind::Other);
    }
}
#else
void readFolderEntries(const QString &folder, const std::function<void(const QString &, EntryKind)> &visit)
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
    // The listing is read whole first so that the visitor, which may yield to
    // the event loop, never runs with the directory handle open.
    struct Entry {
        QString name;
        EntryKind kind;
    };
    std::vector<Entry> entries;
    while (const dirent *entry = readdir(directory))
        entries.push_back({ QFile::decodeName(entry->d_name), kindOf(native, *entry) });
    closedir(directory);
    for (const Entry &entry : entries)
        visit(entry.name, entry.kind);
}
#endif

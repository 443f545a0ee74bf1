#include "convert/cleanup.h"

#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"
#include "platform/yield.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <limits>

namespace {

bool isLink(int attributes)
{
    return attributes & FileAttribute::ReparsePoint;
}

bool isRealFolder(int attributes)
{
    return (attributes & FileAttribute::Directory) && !isLink(attributes);
}

// The folder's entries as full paths, taken whole before anything is deleted.
// The count is held in 16 bits, as the classic listing did.
QStringList listEntries(const QString &folder)
{
    const QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (names.size() > std::numeric_limits<qint16>::max())
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths.append(folder + separatorText() + name);
    return paths;
}

void removeLinkQuiet(const QString &path, int attributes)
{
#ifdef Q_OS_WIN
    // A directory junction or link goes with RemoveDirectory, which never enters it.
    if (attributes & FileAttribute::Directory) {
        RemoveFolderQuiet(path);
        return;
    }
#else
    Q_UNUSED(attributes)
#endif
    DeleteFileQuiet(path);
}

} // namespace

void DeleteFileQuiet(const QString &path)
{
    yieldToEventLoop();
    if (path.isEmpty() || QFile::remove(path))
        return;
    try {
        ForceDeleteFile(path);
    } catch (const RuntimeError &) {
        // Quiet by contract: the file stays where it is.
    }
}

void ForceDeleteFile(const QString &path)
{
    const std::optional<int> attributes = readFileAttributes(path);
    if (!attributes)
        throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
    if (isRealFolder(*attributes))
        throw RuntimeError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied"));
    SetAttr(path, FileAttribute::Normal);
    if (!QFile::remove(path))
        throw RuntimeError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied"));
}

void RemoveFolderTree(const QString &folder)
{
    const std::optional<int> rootAttributes = readFileAttributes(folder);
    if (!rootAttributes || !isRealFolder(*rootAttributes))
        return;
#ifndef Q_OS_WIN
    // On POSIX it is the folder's own write permission that lets its entries go.
    SetAttr(folder, FileAttribute::Normal);
#endif
    for (const QString &entry : listEntries(folder)) {
        const int attributes = GetAttr(entry);
        if (isLink(attributes)) {
            removeLinkQuiet(entry, attributes);
        } else if (attributes & FileAttribute::Directory) {
            RemoveFolderTree(entry);
        } else {
            SetAttr(entry, FileAttribute::Normal);
            DeleteFileQuiet(entry);
        }
    }
    SetAttr(folder, FileAttribute::Normal);
    RemoveFolderQuiet(folder);
}

void RemoveFolderQuiet(const QString &folder)
{
    if (!folder.isEmpty())
        QDir().rmdir(folder);
}

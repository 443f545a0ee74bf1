/*
 * Reads and sets file attributes as the Windows bit word. On Windows the system calls answer
 * directly. On POSIX the word is built from lstat, stat, access and the name, and only the
 * read-only bit can be written back. GetAttr and the existence checks rest on readFileAttributes.
 */
#include "platform/fileattributes.h"

#include "platform/runtimeerror.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
QByteArray encodedPath(const QString &path)
{
    return QFile::encodeName(path);
}

bool nameIsHidden(const QString &path)
{
    QString trimmed = path;
    // Trailing slashes go first, so "/home/u/.cache/" yields the name ".cache"; a lone "/" is kept
    // and gives an empty name, which is not hidden.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const QString name = trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
    return name.startsWith(u'.') && name != QLatin1String(".") && name != QLatin1String("..");
}
#endif

} // namespace

std::optional<int> readFileAttributes(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return static_cast<int>(attributes);
#else
    const QByteArray native = encodedPath(path);
    struct stat linkInfo { };
    if (lstat(native.constData(), &linkInfo) != 0)
        return std::nullopt;

    int attributes = FileAttribute::Normal;
    struct stat info = linkInfo;
    // A link is marked as a reparse point, then takes the directory or archive bit from its
    // target.
    if (S_ISLNK(linkInfo.st_mode)) {
        attributes |= FileAttribute::ReparsePoint;
        if (stat(native.constData(), &info) != 0)
            info = linkInfo; // a dangling link is still a link
    }
    if (S_ISDIR(info.st_mode))
        attributes |= FileAttribute::Directory;
    else if (S_ISREG(info.st_mode))
        attributes |= FileAttribute::Archive;
    // access checks with the real user and group ids, so the bit follows what the user running the
    // program may do.
    if (access(native.constData(), W_OK) != 0)
        attributes |= FileAttribute::ReadOnly;
    if (nameIsHidden(path))
        attributes |= FileAttribute::Hidden;
    return attributes;
#endif
}

int GetAttr(const QString &path)
{
    const std::optional<int> attributes = readFileAttributes(path);
    if (!attributes)
        throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
    return *attributes;
}

void SetAttr(const QString &path, int attributes)
{
#ifdef Q_OS_WIN
    const DWORD wanted = static_cast<DWORD>(attributes)
        & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    // Windows accepts FILE_ATTRIBUTE_NORMAL only on its own, so it is passed when none of the four
    // settable bits is asked for.
    if (!SetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()), wanted ? wanted : FILE_ATTRIBUTE_NORMAL))
        throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
#else
    const QByteArray native = encodedPath(path);
    struct stat info { };
    if (lstat(native.constData(), &info) != 0)
        throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
    if (S_ISLNK(info.st_mode))
        return; // a link has no permissions of its own; never change its target
    mode_t mode = info.st_mode & 07777;
    // Read-only removes write for owner, group and others; clearing it restores only the owner's
    // write bit.
    if (attributes & FileAttribute::ReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // chmod runs only when the mode actually changes, so a file already in the wanted state needs
    // no right to change it.
    if (mode != (info.st_mode & 07777) && chmod(native.constData(), mode) != 0)
        throw RuntimeError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied"));
#endif
}

bool PathExists(const QString &path)
{
    // lstat alone accepts a dangling link; QFile::exists follows the link, so such a link counts
    // as missing.
    return readFileAttributes(path).has_value() && QFile::exists(path);
}

bool FolderExists(const QString &path)
{
#ifdef Q_OS_WIN
    const std::optional<int> attributes = readFileAttributes(path);
    return attributes && (*attributes & FileAttribute::Directory);
#else
    // The directory bit alone comes from one stat; the folder scan asks this
    // twice for every folder it passes.
    struct stat info { };
    return !path.isEmpty() && stat(encodedPath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

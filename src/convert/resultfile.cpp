#include "convert/resultfile.h"

#include "convert/naming.h"
#include "platform/fileattributes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 CopyChunk = 1024 * 1024;

// Short and unrelated to the book's name, so that any name the file system
// takes for the result also leaves room for this one.
QString temporaryName(const QString &folder)
{
    return folder + QStringLiteral(".quarvel-%1.part").arg(QRandomGenerator::global()->generate64(), 0, 36);
}

QString folderOfOutput(const QString &outputPath)
{
    const QString folder = FolderOf(outputPath);
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

#ifndef Q_OS_WIN
QString reasonForErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("the disk is full");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("the destination is not writable");
    case EISDIR:
    case ENOTEMPTY:
        return QStringLiteral("a folder has the result's name");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the destination folder does not exist");
    default:
        return QStringLiteral("the book could not be written: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// A file created here and now: O_EXCL refuses whatever stands at the name,
// a link included, so nothing planted there is ever written through. A name
// taken by chance is tried again with another.
int createTemporary(const QString &folder, QString *temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *temporary = temporaryName(folder);
        const int fd = ::open(
            QFile::encodeName(*temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EACCES;
    return -1;
}

// Copies into the new file and closes it; errno tells why when it fails.
bool copyInto(QFile &book, int fd)
{
    bool ok = true;
    while (ok) {
        const QByteArray chunk = book.read(CopyChunk);
        if (chunk.isEmpty())
            break;
        ok = writeAll(fd, chunk.constData(), chunk.size());
    }
    if (ok && book.error() != QFileDevice::NoError) {
        errno = EIO;
        ok = false;
    }
    // The rename below must not publish a book whose bytes are still in flight.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    const int savedErrno = errno;
    if (::close(fd) != 0 && ok)
        ok = false;
    else
        errno = savedErrno;
    return ok;
}
#endif

} // namespace

QString outputProblem(const QString &outputPath)
{
    const QFileInfo output(outputPath);
    if (output.isDir() && !output.isSymLink())
        return QStringLiteral("a folder has the result's name");
    const QFileInfo folder(folderOfOutput(outputPath));
    if (!folder.isDir())
        return QStringLiteral("the destination folder does not exist");
    if (!folder.isWritable())
        return QStringLiteral("the destination is not writable");
    return {};
}

QString deliverBook(const QString &bookPath, const QString &outputPath)
{
    if (const QString problem = outputProblem(outputPath); !problem.isEmpty())
        return problem;
    QFile book(bookPath);
    if (!book.open(QIODevice::ReadOnly))
        return QStringLiteral("the finished book cannot be read");
#ifdef Q_OS_WIN
    const QString temporary = temporaryName(FolderOf(outputPath));
    QFile target(temporary);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QStringLiteral("the destination is not writable");
    while (true) {
        const QByteArray chunk = book.read(CopyChunk);
        if (chunk.isEmpty())
            break;
        if (target.write(chunk) != chunk.size()) {
            target.remove();
            return QStringLiteral("the disk is full");
        }
    }
    target.close();
    if (!MoveFileExW(reinterpret_cast<const wchar_t *>(temporary.utf16()),
            reinterpret_cast<const wchar_t *>(outputPath.utf16()), MOVEFILE_REPLACE_EXISTING)) {
        QFile::remove(temporary);
        return QStringLiteral("the book could not take its place in the destination");
    }
    return {};
#else
    QString temporary;
    const int fd = createTemporary(FolderOf(outputPath), &temporary);
    if (fd < 0)
        return reasonForErrno(errno == EEXIST ? EACCES : errno);
    if (!copyInto(book, fd)) {
        const int error = errno;
        ::unlink(QFile::encodeName(temporary).constData());
        return reasonForErrno(error);
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(outputPath).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(temporary).constData());
        return reasonForErrno(error);
    }
    return {};
#endif
}

bool isToolOutput(const QString &path)
{
    const std::optional<int> attributes = readFileAttributes(path);
    int excluded = FileAttribute::Directory | FileAttribute::ReparsePoint | FileAttribute::System;
#ifdef Q_OS_WIN
    excluded |= FileAttribute::Hidden;
#endif
    return attributes && !(*attributes & excluded);
}

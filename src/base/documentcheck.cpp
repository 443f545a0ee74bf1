/*
 * Decides, without opening the file, whether a path names a readable regular file, and gives a
 * plain-words reason when it does not. Windows goes through QFileInfo. Other systems use stat and
 * access, which lets a folder on the path that cannot be searched be told apart from a missing
 * file.
 */
#include "base/documentcheck.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

Result<> checkDocument(const QString &path)
{
    // An empty path is refused before any call reaches the file system.
    if (path.isEmpty())
        return Failure { QStringLiteral("no document is named") };
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists())
        return Failure { QStringLiteral("the document does not exist") };
    if (info.isDir())
        return Failure { QStringLiteral("it is a folder, not a document") };
    if (!info.isFile())
        return Failure { QStringLiteral("it is not a regular file") };
    if (!info.isReadable())
        return Failure { QStringLiteral("the document cannot be read") };
#else
    const QByteArray native = QFile::encodeName(path);
    struct stat status { };
    // stat follows symbolic links, so a link to a regular file passes and a dangling link reads as
    // missing. EACCES means a folder on the path denied search.
    if (stat(native.constData(), &status) != 0)
        return Failure { errno == EACCES ? QStringLiteral("a folder on its path cannot be opened")
                                         : QStringLiteral("the document does not exist") };
    // A scan names the folders it could not open this way.
    if (S_ISDIR(status.st_mode))
        return Failure { access(native.constData(), R_OK | X_OK) == 0 ? QStringLiteral("it is a folder, not a document")
                                                                      : QStringLiteral("the folder cannot be opened") };
    // FIFOs, devices and sockets stop here, before anything could block on them.
    if (!S_ISREG(status.st_mode))
        return Failure { QStringLiteral("it is not a regular file") };
    // access checks read permission for the process's real user.
    if (access(native.constData(), R_OK) != 0)
        return Failure { QStringLiteral("the document cannot be read") };
#endif
    return {};
}

#include "base/documentcheck.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

QString documentProblem(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("no document is named");
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the document does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder, not a document");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    if (!info.isReadable())
        return QStringLiteral("the document cannot be read");
#else
    const QByteArray native = QFile::encodeName(path);
    struct stat status { };
    if (stat(native.constData(), &status) != 0)
        return QStringLiteral("the document does not exist");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("it is a folder, not a document");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    if (access(native.constData(), R_OK) != 0)
        return QStringLiteral("the document cannot be read");
#endif
    return {};
}

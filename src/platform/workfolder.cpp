/*
 * Picks the folder work runs in. TEMP is used as read when it passes the private-folder test;
 * otherwise a quarvel-work folder is used in the user's cache location, and on Unix it is created
 * and kept at owner-only access. When neither can be had, error 76 is raised.
 */
#include "platform/workfolder.h"

#include "platform/runtimeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

RuntimeError pathNotFound()
{
    return RuntimeError(ErrorNumber::PathNotFound, QStringLiteral("Path not found"));
}

} // namespace

bool isPrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_WIN
    // The user's TEMP lies in the profile, whose access list keeps others out.
    return QFileInfo(path).isDir();
#else
    struct stat info { };
    // lstat does not follow links, so a link to a folder fails S_ISDIR and counts as not private.
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && !(info.st_mode & (S_IWGRP | S_IWOTH));
#endif
}

QString privateWorkFolder()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quarvel-work");
#ifndef Q_OS_WIN
    const QByteArray native = QFile::encodeName(folder);
    if (!QDir().mkpath(QFileInfo(folder).path()))
        throw pathNotFound();
    // An existing folder is accepted here, and the lstat below then makes sure it is a real folder
    // owned by this user, not a link or someone else's file.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw pathNotFound();
    struct stat info { };
    if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        throw pathNotFound();
    // chmod runs only when the permission bits differ from 0700, so a folder that is already
    // owner-only is left as it is.
    if ((info.st_mode & 0777) != 0700 && chmod(native.constData(), 0700) != 0)
        throw pathNotFound();
#else
    if (!QDir().mkpath(folder))
        throw pathNotFound();
#endif
    return QDir::toNativeSeparators(folder);
}

QString workFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    if (isPrivateFolder(temp))
        return temp;
    return privateWorkFolder();
}

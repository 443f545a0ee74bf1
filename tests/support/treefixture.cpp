/*
 * Builds a file tree for a test inside a folder with a unique name, returning native paths for
 * each entry it adds. Any creation failure aborts the test run through qFatal rather than
 * returning an error. setMode records each path it changes so the destructor can give owner access
 * back before the folder is removed.
 */
#include "support/treefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

TreeFixture::TreeFixture() = default;

// The folder is made inside parentFolder, its name completed from the XXXXXX template.
TreeFixture::TreeFixture(const QString &parentFolder)
    : m_dir(parentFolder + QStringLiteral("/quarvel-tree-XXXXXX"))
{
}

TreeFixture::~TreeFixture()
{
#ifndef Q_OS_WIN
    // Restores owner read, write and search to each path given to setMode; this body runs before
    // m_dir is destroyed.
    for (const QString &relative : std::as_const(m_restoreModes))
        chmod(QFile::encodeName(path(relative)).constData(), 0700);
#endif
}

QString TreeFixture::root() const
{
    return QDir::toNativeSeparators(m_dir.path());
}

QString TreeFixture::path(const QString &relative) const
{
    return QDir::toNativeSeparators(m_dir.path() + u'/' + relative);
}

QString TreeFixture::addFolder(const QString &relative)
{
    if (!QDir().mkpath(m_dir.path() + u'/' + relative))
        qFatal("cannot create folder %s", qPrintable(relative));
    return path(relative);
}

QString TreeFixture::addFile(const QString &relative, const QByteArray &contents)
{
    const QString full = m_dir.path() + u'/' + relative;
    // The parent folders are made first; if that fails, the open below fails and aborts.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot create file %s", qPrintable(relative));
    return path(relative);
}

void TreeFixture::addFiles(const QStringList &relatives)
{
    for (const QString &relative : relatives)
        addFile(relative);
}

QString TreeFixture::addLink(const QString &relative, const QString &target)
{
    const QString full = m_dir.path() + u'/' + relative;
    QDir().mkpath(QFileInfo(full).path());
    // The link is made at relative and points to target as given; a relative target is resolved
    // from the link's folder.
    if (!QFile::link(target, full))
        qFatal("cannot create link %s", qPrintable(relative));
    return path(relative);
}

QString TreeFixture::addFifo(const QString &relative)
{
#ifdef Q_OS_WIN
    Q_UNUSED(relative);
    // Aborts on Windows rather than returning a path.
    qFatal("FIFOs are POSIX only");
#else
    const QString full = m_dir.path() + u'/' + relative;
    QDir().mkpath(QFileInfo(full).path());
    if (mkfifo(QFile::encodeName(full).constData(), 0600) != 0)
        qFatal("cannot create FIFO %s", qPrintable(relative));
    return path(relative);
#endif
}

void TreeFixture::setMode(const QString &relative, int mode)
{
#ifdef Q_OS_WIN
    Q_UNUSED(relative);
    Q_UNUSED(mode);
#else
    // mode is a POSIX permission value such as 0000; each call appends its path, repeats included.
    if (chmod(QFile::encodeName(path(relative)).constData(), static_cast<mode_t>(mode)) != 0)
        qFatal("cannot change mode of %s", qPrintable(relative));
    m_restoreModes.append(relative);
#endif
}

void TreeFixture::openToOthers()
{
    // Adds read and search for group and others to the root folder only, not to anything inside
    // it.
    QFile::setPermissions(m_dir.path(),
        QFile::permissions(m_dir.path()) | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup);
}

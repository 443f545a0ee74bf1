#include "convert/runfolder.h"

#include "convert/cleanup.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

const QString LockSuffix = QStringLiteral(".lock");

// A run folder without its lock is being made right now, or was left by a
// run killed in the instant between the two; only the latter is old.
constexpr qint64 UnlockedFolderAgeSeconds = 600;

// Inside every run folder, written by the run that made it: the sweep
// removes a folder only when it finds this, so a folder of the user's that
// merely has a run folder's name is never touched.
const QString MarkerName = QStringLiteral(".quarvel-run-folder");
const QByteArray MarkerText = QByteArrayLiteral("Quarvel run folder: removed when its run is gone\n");

bool writeMarker(const QString &folder)
{
    QFile marker(folder + separatorText() + MarkerName);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return marker.write(MarkerText) == MarkerText.size() && marker.flush();
}

// A regular file, not a link, holding exactly the marker's text.
bool hasMarker(const QString &folder)
{
    const QString path = folder + separatorText() + MarkerName;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != MarkerText.size())
        return false;
    QFile marker(path);
    return marker.open(QIODevice::ReadOnly) && marker.readAll() == MarkerText;
}

RuntimeError cannotMake()
{
    return RuntimeError(ErrorNumber::PathFileAccessError, QStringLiteral("Path/File access error"));
}

bool makePrivateFolder(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir().mkdir(path);
#else
    // mkdir fails on anything already there, a planted link included.
    return mkdir(QFile::encodeName(path).constData(), 0700) == 0;
#endif
}

std::unique_ptr<QLockFile> lockFor(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(folder + LockSuffix);
    // A run may last hours; only a dead owner makes a lock stale.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

QString RunFolder::namePrefix()
{
    return QStringLiteral("quarvel-run-");
}

RunFolder::RunFolder(const QString &workFolder)
{
    sweep(workFolder);
    for (int attempt = 0; attempt < 100 && m_path.isEmpty(); ++attempt) {
        const QString candidate = workFolder + separatorText() + namePrefix()
            + QString::number(QRandomGenerator::global()->generate64(), 36);
        std::unique_ptr<QLockFile> lock = lockFor(candidate);
        if (!lock->tryLock(0))
            continue;
        if (!makePrivateFolder(candidate))
            continue; // the lock goes with its object
        if (!writeMarker(candidate)) {
            QFile::remove(candidate + separatorText() + MarkerName);
            QDir().rmdir(candidate);
            throw cannotMake();
        }
        m_path = candidate;
        m_lock = std::move(lock);
    }
    if (m_path.isEmpty())
        throw cannotMake();
}

RunFolder::~RunFolder()
{
    try {
        RemoveFolderTree(m_path);
    } catch (const RuntimeError &) {
        // What could not be removed is swept by a later run.
        return;
    }
    m_lock->unlock();
}

QString RunFolder::file(const QString &name) const
{
    return m_path + separatorText() + name;
}

void RunFolder::sweep(const QString &workFolder)
{
    const QDir folder(workFolder);
    const QStringList names
        = folder.entryList({ namePrefix() + u'*' }, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = workFolder + separatorText() + name;
        if (name.endsWith(LockSuffix)) {
            // A lock whose folder never came: taking it removes it if its run is gone.
            const QString folderPath = path.chopped(LockSuffix.size());
            if (!QFileInfo::exists(folderPath) && !QFileInfo(folderPath).isSymLink()) {
                std::unique_ptr<QLockFile> lock = lockFor(folderPath);
                if (lock->tryLock(0))
                    lock->unlock();
            }
            continue;
        }
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isDir() || !hasMarker(path))
            continue;
        std::unique_ptr<QLockFile> lock = lockFor(path);
        const bool hasLock = QFileInfo::exists(path + LockSuffix);
        if (!hasLock && info.lastModified().secsTo(QDateTime::currentDateTime()) < UnlockedFolderAgeSeconds)
            continue;
        if (!lock->tryLock(0))
            continue; // its run is alive
        try {
            RemoveFolderTree(path);
        } catch (const RuntimeError &) {
        }
        lock->unlock();
    }
}

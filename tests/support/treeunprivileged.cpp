#include "support/treeunprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
#ifndef Q_OS_WIN
constexpr uid_t NobodyId = 65534;

// Every folder from the root down to this one lets others search it, along
// the path as written and along the path its links lead to.
bool othersCanEnter(const QString &folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    if (canonical.isEmpty())
        return false;
    for (QString path : { QDir::cleanPath(QDir(folder).absolutePath()), canonical }) {
        for (;;) {
            struct stat info { };
            if (stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
                || !(info.st_mode & S_IXOTH))
                return false;
            const QString parent = QFileInfo(path).path();
            if (parent == path)
                break;
            path = parent;
        }
    }
    return true;
}
#endif
} // namespace

QString TreeUnprivileged::reachableFolder()
{
#ifndef Q_OS_WIN
    // Only root gives up its rights; any other user reaches its own folders.
    if (geteuid() == 0) {
        for (const QString &candidate : { QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp") }) {
            if (othersCanEnter(candidate))
                return candidate;
        }
        return {};
    }
#endif
    return QDir::tempPath();
}

TreeUnprivileged::TreeUnprivileged()
{
#ifndef Q_OS_WIN
    if (geteuid() != 0) {
        m_effective = true;
        return;
    }
    // Real ids too, since access() asks about the real user; root stays the
    // saved id, so the destructor can take it back.
    m_dropped = setresgid(NobodyId, NobodyId, 0) == 0 && setresuid(NobodyId, NobodyId, 0) == 0;
    m_effective = m_dropped;
#endif
}

TreeUnprivileged::~TreeUnprivileged()
{
#ifndef Q_OS_WIN
    if (m_dropped) {
        if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0)
            qFatal("cannot regain privileges");
    }
#endif
}

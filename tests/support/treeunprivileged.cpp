#include "support/treeunprivileged.h"

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {
#ifndef Q_OS_WIN
constexpr uid_t NobodyId = 65534;
#endif
} // namespace

TreeUnprivileged::TreeUnprivileged()
{
#ifndef Q_OS_WIN
    if (geteuid() != 0) {
        m_effective = true;
        return;
    }
    m_dropped = setegid(NobodyId) == 0 && seteuid(NobodyId) == 0;
    m_effective = m_dropped;
#endif
}

TreeUnprivileged::~TreeUnprivileged()
{
#ifndef Q_OS_WIN
    if (m_dropped) {
        if (seteuid(0) != 0 || setegid(0) != 0)
            qFatal("cannot regain privileges");
    }
#endif
}

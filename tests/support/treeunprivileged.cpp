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

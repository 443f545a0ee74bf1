/*
 * Ties started tools to this program's life: on Linux through a death signal armed in the forked
 * child before exec, on Windows through one job, made on first use, that the system kills whole
 * when its handle closes.
 */
#include "platform/childlifetime.h"

#include <QProcess>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#ifdef Q_OS_WIN
namespace {

// One job for the program's life; the system closes its handle when the
// program ends, however it ends, and that ends every process in it.
HANDLE programJob()
{
    // Built once, on the first call; if creation fails the handle is null and children are left
    // unassigned.
    static const HANDLE job = [] {
        const HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (created) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return created;
    }();
    return job;
}

} // namespace
#endif

void tieToThisProcess(QProcess &process)
{
#ifdef Q_OS_LINUX
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        signal(SIGPIPE, SIG_DFL);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before the signal was armed, the child has already been given a new
        // parent, so the changed id ends it at once with the usual SIGTERM status.
        if (getppid() != parent)
            _exit(128 + SIGTERM);
    });
#elif defined(Q_OS_WIN)
    QObject::connect(&process, &QProcess::started, &process, [&process] {
        const HANDLE job = programJob();
        const HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
        if (job && child)
            AssignProcessToJobObject(job, child);
        if (child)
            CloseHandle(child);
    });
#else
    Q_UNUSED(process);
#endif
}

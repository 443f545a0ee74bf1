/*
 * Keeps a process-wide list of started tool processes so they can all be ended together. A
 * Registration adds its process when made and removes it when destroyed. terminateAll asks each
 * running one to end, waits on one shared deadline and kills any still running; terminate does the
 * same for a single process.
 */
#include "convert/runningtools.h"

#include <QDeadlineTimer>
#include <QList>
#include <QProcess>

namespace RunningTools {

namespace {

    // Everything here runs on the user-interface thread, as RunAndWait does.
    QList<QProcess *> &registry()
    {
        static QList<QProcess *> processes;
        return processes;
    }

    void killLeftovers(const QList<QProcess *> &processes, QDeadlineTimer deadline)
    {
        for (QProcess *process : processes) {
            // The deadline is shared across the loop, so a tool that uses most of the grace leaves
            // the next ones only what remains of it, rather than a full grace period each.
            if (process->state() != QProcess::NotRunning && !process->waitForFinished(int(deadline.remainingTime()))) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

} // namespace

void terminateAll(std::chrono::milliseconds grace)
{
    const QList<QProcess *> &processes = registry();
    for (QProcess *process : processes) {
        if (process->state() != QProcess::NotRunning)
            process->terminate();
    }
    killLeftovers(processes, QDeadlineTimer(grace));
}

void terminate(QProcess &process, std::chrono::milliseconds grace)
{
    if (process.state() != QProcess::NotRunning)
        process.terminate();
    killLeftovers({ &process }, QDeadlineTimer(grace));
}

Registration::Registration(QProcess &process)
    : m_process(process)
{
    registry().append(&m_process);
}

Registration::~Registration()
{
    registry().removeOne(&m_process);
}

} // namespace RunningTools

#include "batch/interrupts.h"

#include <QObject>
#include <QTimer>

#include <csignal>

namespace {

volatile std::sig_atomic_t interrupted = 0;

void noteInterrupt(int)
{
    interrupted = 1;
}

// Short enough that a stop feels immediate, long enough to cost nothing.
constexpr int LookIntervalMs = 100;

} // namespace

namespace Interrupts {

void install()
{
    std::signal(SIGINT, noteInterrupt);
    std::signal(SIGTERM, noteInterrupt);
#ifdef SIGHUP
    std::signal(SIGHUP, noteInterrupt);
#endif
#ifdef SIGPIPE
    // A reader that goes away ("| head -1", a parent killed outright) must
    // not end the run in the middle of a library and leave its run folder:
    // what is written to it is lost, the run goes on, and the exit code
    // still tells how it went.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool noted()
{
    return interrupted != 0;
}

void watch(QTimer &timer, std::function<void()> onInterrupt)
{
    QObject::connect(&timer, &QTimer::timeout, [onInterrupt = std::move(onInterrupt)] {
        if (interrupted)
            onInterrupt();
    });
    timer.start(LookIntervalMs);
}

} // namespace Interrupts

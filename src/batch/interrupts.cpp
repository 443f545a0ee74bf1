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

#pragma once

#include <functional>

class QTimer;

// Ctrl-C, a kill or a closed terminal (SIGINT, SIGTERM, SIGHUP) must not end
// the program on the spot: tools would run on and run folders stay behind.
// The handler only notes the signal; the watch hands it to the program from
// the event loop, which keeps running inside every wait of a run.
namespace Interrupts {

// Installs the handlers; from then on the signals are only noted, and
// SIGPIPE is ignored (a write to a closed pipe fails quietly instead).
void install();
bool noted();

// Calls onInterrupt from the event loop once a signal has been noted, and
// again at each later look (the callee needs to act only once).
void watch(QTimer &timer, std::function<void()> onInterrupt);

} // namespace Interrupts

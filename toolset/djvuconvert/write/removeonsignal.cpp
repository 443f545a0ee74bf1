/*
 * Keeps one path in fixed storage and sets a handler for SIGTERM, SIGINT and SIGHUP that unlinks
 * it, then ends the process by the same signal; on Windows nothing is watched.
 */
#include "write/removeonsignal.h"

#ifndef _WIN32
#include <csignal>
#include <cstring>
#include <unistd.h>
#endif

#ifndef _WIN32
namespace {

// Fixed storage: the handler may only use async-signal-safe calls.
char s_path[4096];
volatile sig_atomic_t s_watching = 0;

void onSignal(int signalNumber)
{
    if (s_watching)
        unlink(s_path);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

} // namespace
#endif

void removeOnSignal(const std::filesystem::path &path)
{
#ifndef _WIN32
    // Cleared first so that a signal during the copy never unlinks a half-copied path.
    s_watching = 0;
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof s_path)
        return;
    std::memcpy(s_path, text.c_str(), text.size() + 1);
    s_watching = 1;
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
        signal(signalNumber, onSignal);
#else
    (void)path;
#endif
}

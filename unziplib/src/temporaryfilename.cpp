#include "pendingfile.h"

#include <atomic>
#include <chrono>

// Unique within the process by the counter and between processes by the
// time; creation is exclusive anyway, so a clash only costs a retry.
std::string temporaryFileName()
{
    static std::atomic<unsigned> counter { 0 };
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return ".vbuzip10-" + std::to_string(now) + "-" + std::to_string(++counter) + ".part";
}

#pragma once

#include <QStringList>

#include <optional>

// The executable file names (no folder) of the running processes this user
// may inspect, in the order the system lists them. Processes we may not look
// into (other users', kernel threads) are left out rather than guessed at.
QStringList runningExecutableNames();

// The full paths of the same processes' executables.
QStringList runningExecutablePaths();

// The processor time the process and every process below it have used so
// far (those that ended and were waited for included), in the system's own
// unit; only its changes mean something. nullopt when the process cannot be
// looked at. On Windows the process alone is counted.
std::optional<qint64> processTreeCpuTime(qint64 pid);

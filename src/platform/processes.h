#pragma once

#include <QStringList>

// The executable file names (no folder) of the running processes this user
// may inspect, in the order the system lists them. Processes we may not look
// into (other users', kernel threads) are left out rather than guessed at.
QStringList runningExecutableNames();

// The full paths of the same processes' executables.
QStringList runningExecutablePaths();

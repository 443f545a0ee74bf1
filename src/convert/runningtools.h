#pragma once

#include <chrono>

class QProcess;

// The tools RunAndWait has started and not yet seen end. A tool must never
// outlive the program: when the window closes mid-run, the window calls
// RunningTools::terminateAll(); the RunAndWait waiting for the tool then
// returns at once with the tool's exit status, and the run must start no
// further tool. On Linux a tool also receives SIGTERM by itself when the
// program dies without a chance to call this (see RunAndWait).
namespace RunningTools {

constexpr std::chrono::milliseconds DefaultGrace { 3000 };

// Asks every running tool to end (SIGTERM on POSIX), gives them the grace
// period together to tidy up (the converter launcher ends its own children
// then), and kills those still running after it. Blocks for at most about
// the grace period.
void terminateAll(std::chrono::milliseconds grace = DefaultGrace);

// The same for a single process.
void terminate(QProcess &process, std::chrono::milliseconds grace = DefaultGrace);

// Keeps a started process on the list for its own lifetime.
class Registration {
public:
    explicit Registration(QProcess &process);
    ~Registration();
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

private:
    QProcess &m_process;
};

} // namespace RunningTools

#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

class ProgressBar;

// A tool to start: the program and its arguments, passed as a list so that
// no character of a path can change what runs.
struct ToolCommand {
    QString program;
    QStringList arguments;
};

// Listens to what a tool writes while it runs, line by line as the lines
// come. Without a watch a tool's output is dropped and its errors go to ours.
class ToolWatch {
public:
    virtual ~ToolWatch() = default;
    virtual void outputLine(const QString &line) = 0;
    virtual void errorLine(const QString &line) = 0;

    // How long the tool may go without a line and without using the
    // processor (itself and the processes it started) before it is taken to
    // hang and is ended; zero: as long as it likes.
    virtual std::chrono::milliseconds stallLimit() const { return {}; }
    // The tool was ended for hanging, just before its end is waited for.
    virtual void stalled() { }
    // How long the tool may go without a line on its standard output, where
    // the tools write their progress, before it is ended however busy it
    // keeps the processor (a decoder in an endless loop); zero: no limit.
    virtual std::chrono::milliseconds progressLimit() const { return {}; }
    // The tool was ended for running past that limit, just before its end
    // is waited for.
    virtual void overran() { }
};

// Show states of a started process. Tools have no windows on every platform,
// so on POSIX the value only has to be accepted.
namespace WindowStyle {
constexpr int Hidden = 0;
constexpr int MinimizedNoFocus = 6;
} // namespace WindowStyle

// Offset added to the start error's number when a process cannot be started.
constexpr int StartFailureBase = -2147221504;

// How often RunAndWait looks at the process and moves the bar.
constexpr std::chrono::milliseconds PollInterval { 100 };

// Starts the command and waits for its end while the event loop keeps running,
// animating the bar when one is given. Returns the exit code (128 + signal for
// a tool killed by a signal on POSIX), or StartFailureBase + error number when
// the process could not be started (53 for a missing executable).
// The started tool is listed in RunningTools for the length of the wait, and
// is ended when the application leaves its event loop. Needs a running
// QCoreApplication on the calling (user-interface) thread.
int RunAndWait(const ToolCommand &command, int windowStyle = WindowStyle::MinimizedNoFocus, ProgressBar *bar = nullptr,
    const QString &baseText = {}, int baseValue = 0, int itemCount = 0, ToolWatch *watch = nullptr);

// RunAndWait with another poll interval: the bar's sequence is counted in
// polls, so tests can walk through minutes of it in a few seconds.
int RunAndWait(const ToolCommand &command, int windowStyle, ProgressBar *bar, const QString &baseText, int baseValue,
    int itemCount, std::chrono::milliseconds pollInterval, ToolWatch *watch = nullptr);

// True when a running process's executable has this file name, ignoring case.
// The whole name counts: "DjVuConvert" does not match "DjVuConvert.exe".
bool IsProcessRunning(const QString &executableName);

// The same, for processes whose executable lies directly in the folder: the
// tools one run deployed, and no other program of the same name.
bool IsProcessRunningFrom(const QString &folder, const QString &executableName);

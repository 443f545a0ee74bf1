#include "convert/runandwait.h"

#include "convert/progressbar.h"
#include "convert/runningtools.h"
#include "platform/childlifetime.h"
#include "platform/processes.h"
#include "platform/runtimeerror.h"
#include "platform/yield.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The bar is left alone for about the first five seconds of a tool, then
// counts polls, and moves its value about every fifteen seconds.
constexpr qint64 FirstShownPoll = 50;
constexpr qint64 PollsPerValueStep = 150;
constexpr int BarMaximum = 100;

// Exit codes of the per-poll event loop, so that an exit forced by the
// application leaving its event loops can be told from ours.
constexpr int PollElapsed = 1;
constexpr int ProcessEnded = 2;

int effectiveWindowStyle(int windowStyle)
{
    return windowStyle < 0 || windowStyle > WindowStyle::MinimizedNoFocus ? WindowStyle::MinimizedNoFocus : windowStyle;
}

// Hands a channel's complete lines to the listener; a last line without its
// end comes with the process's end.
class LineSplitter {
public:
    template <typename Deliver> void feed(const QByteArray &bytes, Deliver deliver)
    {
        m_pending += bytes;
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            deliver(lineText(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }
    template <typename Deliver> void flush(Deliver deliver)
    {
        if (!m_pending.isEmpty())
            deliver(lineText(m_pending));
        m_pending.clear();
    }

private:
    // calibre redraws its progress with carriage returns; the last draw counts.
    static QString lineText(const QByteArray &line)
    {
        const QByteArray last = line.mid(line.lastIndexOf('\r', line.size() - 2) + 1);
        return QString::fromLocal8Bit(last).trimmed();
    }

    QByteArray m_pending;
};

void prepare(QProcess &process, [[maybe_unused]] int windowStyle, ToolWatch *watch)
{
    process.setStandardInputFile(QProcess::nullDevice());
    if (!watch) {
        // Nobody listens: chatter on stdout would pile up unread, while the
        // one-line reasons on stderr help whoever looks.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([windowStyle](QProcess::CreateProcessArguments *arguments) {
        arguments->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        arguments->startupInfo->wShowWindow = WORD(windowStyle);
    });
#endif
    // Tesseract, in the image converter, spreads each page over OpenMP
    // threads of its own, on top of the converter's page threads, which
    // already keep every core busy: one each. A limit the user set stands.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("OMP_THREAD_LIMIT"))) {
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
    }
    // Even a program that is killed outright takes its tool with it.
    tieToThisProcess(process);
}

// The runtime error a start failure stands for, as the caller's codes expect.
int startErrorNumber(const QString &program)
{
    if (program.isEmpty())
        return ErrorNumber::InvalidProcedureCall;
    const QFileInfo given(program);
    const QString path = given.fileName() == program ? QStandardPaths::findExecutable(program) : program;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return ErrorNumber::FileNotFound;
    if (info.isDir() || !info.isExecutable())
        return ErrorNumber::PermissionDenied;
    return ErrorNumber::InvalidProcedureCall;
}

int exitCodeOf(const QProcess &process)
{
#ifdef Q_OS_WIN
    return process.exitCode();
#else
    // As the shell reports it, so that a killed tool never reads as success.
    return process.exitStatus() == QProcess::CrashExit ? 128 + process.exitCode() : process.exitCode();
#endif
}

double roundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction != 0.5)
        return fraction < 0.5 ? below : below + 1;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// The bar creeps on by one step per move and stops one step short of the
// next item's share; values past the bar's end are held at its end.
int animatedValue(qint64 move, int baseValue, int itemCount)
{
    const double share = 100.0 / itemCount;
    const double step = roundHalfEven(share / 10);
    const double limit = roundHalfEven(share + baseValue - step);
    const double target = double(move) * step + baseValue;
    return int(std::clamp(target >= limit ? limit : target, 0.0, double(BarMaximum)));
}

void showPoll(ProgressBar &bar, qint64 polls, const QString &baseText, int baseValue, int itemCount)
{
    if (polls < FirstShownPoll)
        return;
    const qint64 shown = polls - FirstShownPoll;
    const QString separator = baseText.isEmpty() ? QString() : QStringLiteral(", ");
    bar.setText(baseText + separator + QStringLiteral("Please wait.. ") + QString::number(shown));
    // Without items there is no share to creep through.
    if (shown % PollsPerValueStep == 0 && itemCount > 0)
        bar.setValue(animatedValue(shown / PollsPerValueStep, baseValue, itemCount));
}

// Keeps the window alive for one poll; the poll ends early when the process
// does. False when the application is leaving its event loops, which then
// refuse to run: waiting on would spin without end.
// Tells a tool that hangs from one that works quietly: a line or processor
// time used counts as work. The process table is read about once a second,
// and only while no line comes. Work that never yields a line of progress
// is still ended at the progress limit.
class StallWatch {
public:
    StallWatch(const QProcess &process, std::chrono::milliseconds limit, std::chrono::milliseconds progressLimit)
        : m_process(process)
        , m_limit(limit)
        , m_progressLimit(progressLimit)
    {
        m_quiet.start();
        m_sinceLook.start();
        m_sinceProgress.start();
    }

    void noteLine() { m_quiet.start(); }
    void noteProgress()
    {
        m_quiet.start();
        m_sinceProgress.start();
    }

    bool isPastProgressLimit() const
    {
        return m_progressLimit.count() > 0 && m_sinceProgress.elapsed() >= m_progressLimit.count();
    }

    bool isStalled()
    {
        if (m_limit.count() <= 0 || m_sinceLook.elapsed() < LookIntervalMs)
            return false;
        m_sinceLook.start();
        const std::optional<qint64> cpu = processTreeCpuTime(m_process.processId());
        if (cpu && cpu != m_cpu) {
            m_cpu = cpu;
            m_quiet.start();
        }
        return m_quiet.elapsed() >= m_limit.count();
    }

private:
    static constexpr qint64 LookIntervalMs = 1000;

    const QProcess &m_process;
    std::chrono::milliseconds m_limit;
    std::chrono::milliseconds m_progressLimit;
    QElapsedTimer m_quiet;
    QElapsedTimer m_sinceLook;
    QElapsedTimer m_sinceProgress;
    std::optional<qint64> m_cpu;
};

bool waitOnePoll(QProcess &process, std::chrono::milliseconds interval)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.exit(PollElapsed); });
    QObject::connect(&process, &QProcess::finished, &loop, [&loop] { loop.exit(ProcessEnded); });
    timer.start(interval);
    const int end = loop.exec();
    return end == PollElapsed || end == ProcessEnded;
}

} // namespace

int RunAndWait(const ToolCommand &command, int windowStyle, ProgressBar *bar, const QString &baseText, int baseValue,
    int itemCount, ToolWatch *watch)
{
    return RunAndWait(command, windowStyle, bar, baseText, baseValue, itemCount, PollInterval, watch);
}

int RunAndWait(const ToolCommand &command, int windowStyle, ProgressBar *bar, const QString &baseText, int baseValue,
    int itemCount, std::chrono::milliseconds pollInterval, ToolWatch *watch)
{
    QProcess process;
    prepare(process, effectiveWindowStyle(windowStyle), watch);
    LineSplitter output;
    LineSplitter errors;
    StallWatch stall(process, watch ? watch->stallLimit() : std::chrono::milliseconds {},
        watch ? watch->progressLimit() : std::chrono::milliseconds {});
    const auto toOutput = [watch, &stall](const QString &line) {
        stall.noteProgress();
        watch->outputLine(line);
    };
    const auto toErrors = [watch, &stall](const QString &line) {
        stall.noteLine();
        watch->errorLine(line);
    };
    if (watch) {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
            [&] { output.feed(process.readAllStandardOutput(), toOutput); });
        QObject::connect(&process, &QProcess::readyReadStandardError, &process,
            [&] { errors.feed(process.readAllStandardError(), toErrors); });
    }
    process.start(command.program, command.arguments);
    if (!process.waitForStarted())
        return StartFailureBase + startErrorNumber(command.program);

    const RunningTools::Registration registration(process);
    qint64 polls = 0;
    // The state, not the exit code, tells a running tool from one that ended,
    // so a tool whose real exit code is 259 ends the wait too.
    for (;;) {
        const bool ended = process.state() == QProcess::NotRunning;
        if (!ended && !waitOnePoll(process, pollInterval)) {
            RunningTools::terminate(process);
            break;
        }
        if (!ended && process.state() != QProcess::NotRunning && stall.isPastProgressLimit()) {
            watch->overran();
            RunningTools::terminate(process);
            break;
        }
        if (!ended && process.state() != QProcess::NotRunning && stall.isStalled()) {
            watch->stalled();
            RunningTools::terminate(process);
            break;
        }
        if (bar)
            showPoll(*bar, ++polls, baseText, baseValue, itemCount);
        yieldToEventLoop();
        if (ended)
            break;
    }
    if (watch) {
        output.feed(process.readAllStandardOutput(), toOutput);
        output.flush(toOutput);
        errors.feed(process.readAllStandardError(), toErrors);
        errors.flush(toErrors);
        // The splitters end with this call; the process must not reach them later.
        process.disconnect();
    }
    if (bar)
        bar->setText(baseText.isEmpty() ? QStringLiteral("Progress Bar") : baseText);
    return exitCodeOf(process);
}

bool IsProcessRunningFrom(const QString &folder, const QString &executableName)
{
    const QString wanted = QDir::cleanPath(QDir(folder).absoluteFilePath(executableName));
    const QStringList paths = runningExecutablePaths();
    return std::any_of(paths.cbegin(), paths.cend(),
        [&wanted](const QString &path) { return QDir::cleanPath(path).compare(wanted, Qt::CaseInsensitive) == 0; });
}

bool IsProcessRunning(const QString &executableName)
{
    const QStringList names = runningExecutableNames();
    return std::any_of(names.cbegin(), names.cend(),
        [&executableName](const QString &name) { return name.compare(executableName, Qt::CaseInsensitive) == 0; });
}

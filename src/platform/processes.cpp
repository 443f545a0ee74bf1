/*
 * Lists running executables and measures processor time. On Windows it enumerates process ids and
 * asks each process for its first module. On Linux it reads the numbered entries under /proc,
 * following each exe link for paths and parsing each stat file for parent and times. Processes
 * that cannot be read are skipped.
 */
#include "platform/processes.h"

#ifdef Q_OS_WIN
#include <psapi.h>
#include <windows.h>

#include <vector>

namespace {

std::vector<DWORD> processIds()
{
    // The listing gives no count of its own: grow the buffer until it is not full.
    std::vector<DWORD> ids(1024);
    // Example: 1024 slots hold 4096 bytes. An answer of 4096 bytes may be cut short, so the buffer
    // grows to 2048 slots and the listing repeats.
    for (;;) {
        DWORD bytes = 0;
        if (!EnumProcesses(ids.data(), DWORD(ids.size() * sizeof(DWORD)), &bytes))
            return {};
        if (bytes < ids.size() * sizeof(DWORD)) {
            ids.resize(bytes / sizeof(DWORD));
            return ids;
        }
        ids.resize(ids.size() * 2);
    }
}

// The executable's base name, or with fullPath its whole path.
QString executableOf(DWORD id, bool fullPath)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    // A process that cannot be opened gives an empty name, which runningExecutables drops.
    if (!process)
        return {};
    QString name;
    HMODULE module = nullptr;
    DWORD needed = 0;
    // The first module listed is the executable itself, so one slot is enough.
    if (EnumProcessModules(process, &module, sizeof(module), &needed)) {
        wchar_t buffer[MAX_PATH] = {};
        const DWORD length = fullPath ? GetModuleFileNameExW(process, module, buffer, MAX_PATH)
                                      : GetModuleBaseNameW(process, module, buffer, MAX_PATH);
        name = QString::fromWCharArray(buffer, int(length));
    }
    CloseHandle(process);
    return name;
}

QStringList runningExecutables(bool fullPath)
{
    QStringList names;
    for (const DWORD id : processIds()) {
        const QString name = executableOf(id, fullPath);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

QStringList runningExecutableNames()
{
    return runningExecutables(false);
}

QStringList runningExecutablePaths()
{
    return runningExecutables(true);
}

std::optional<qint64> processTreeCpuTime(qint64 pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return std::nullopt;
    FILETIME created {}, exited {}, kernel {}, user {};
    const bool known = GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    if (!known)
        return std::nullopt;
    const auto ticks = [](const FILETIME &time) { return (qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    // Kernel plus user time of that one process, in 100 ns FILETIME units.
    return ticks(kernel) + ticks(user);
}

#else
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// The link names the executable file; a file deleted while it runs shows the
// kernel's " (deleted)" mark, which is not part of its name.
QString executablePath(const QString &procEntry)
{
    // An unreadable link gives an empty target, which the caller skips.
    QString target = QFileInfo(procEntry + QStringLiteral("/exe")).symLinkTarget();
    const QString deletedMark = QStringLiteral(" (deleted)");
    // "/opt/x (deleted)" becomes "/opt/x".
    if (target.endsWith(deletedMark))
        target.chop(deletedMark.size());
    return target;
}

bool isProcessEntry(const QString &name)
{
    bool isNumber = false;
    // Only numeric names under /proc are processes; entries such as "self" or "sys" fail the
    // conversion.
    name.toUInt(&isNumber);
    return isNumber;
}

struct ProcessTimes {
    qint64 parent = 0;
    qint64 cpu = 0; // user and system time, its own and its waited-for children's
};

// From /proc/<pid>/stat: the name in parentheses may hold anything, so the
// fields are counted from the last closing parenthesis.
std::optional<ProcessTimes> timesOf(const QString &procEntry)
{
    QFile file(procEntry + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // Skipping ") " puts the state field at index 0, so field n of the line sits at index n - 3:
    // ppid (the 4th field) at 1, utime (the 14th) at 11.
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // state, ppid, ... utime (14th field of the line), stime, cutime, cstime
    constexpr int Parent = 1;
    constexpr int UserTime = 11;
    // Fifteen fields are needed to reach cstime at index 14; a shorter line is rejected.
    if (fields.size() < UserTime + 4)
        return std::nullopt;
    ProcessTimes times;
    times.parent = fields.at(Parent).toLongLong();
    // The four times are in kernel clock ticks, not nanoseconds.
    for (int i = UserTime; i < UserTime + 4; ++i)
        times.cpu += fields.at(i).toLongLong();
    return times;
}

} // namespace

QStringList runningExecutablePaths()
{
    const QString procRoot = QStringLiteral("/proc");
    QStringList paths;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!isProcessEntry(entry))
            continue;
        const QString path = executablePath(procRoot + u'/' + entry);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

std::optional<qint64> processTreeCpuTime(qint64 pid)
{
    const QString procRoot = QStringLiteral("/proc");
    QHash<qint64, ProcessTimes> processes;
    // One snapshot of all processes is taken first, so the walk runs over a fixed parent map.
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!isProcessEntry(entry))
            continue;
        if (const std::optional<ProcessTimes> times = timesOf(procRoot + u'/' + entry))
            processes.insert(entry.toLongLong(), *times);
    }
    // A pid absent from the snapshot, whether ended or unreadable, gives nullopt rather than 0.
    if (!processes.contains(pid))
        return std::nullopt;
    qint64 total = 0;
    QList<qint64> pending { pid };
    QSet<qint64> counted;
    // Depth-first walk over descendants: each popped pid adds its own times, then every process
    // naming it as parent is queued. The counted set keeps a pid from being added twice.
    while (!pending.isEmpty()) {
        const qint64 current = pending.takeLast();
        if (counted.contains(current))
            continue;
        counted.insert(current);
        total += processes.value(current).cpu;
        // Each step scans the whole snapshot, so the cost grows with the number of processes times
        // the number of descendants.
        for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
            if (it->parent == current)
                pending.append(it.key());
        }
    }
    return total;
}

QStringList runningExecutableNames()
{
    // Names come from the same /proc paths, reduced to their last component.
    QStringList names = runningExecutablePaths();
    for (QString &name : names)
        name = QFileInfo(name).fileName();
    return names;
}
#endif

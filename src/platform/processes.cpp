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
    if (!process)
        return {};
    QString name;
    HMODULE module = nullptr;
    DWORD needed = 0;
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

#else
#include <QDir>
#include <QFileInfo>

namespace {

// The link names the executable file; a file deleted while it runs shows the
// kernel's " (deleted)" mark, which is not part of its name.
QString executablePath(const QString &procEntry)
{
    QString target = QFileInfo(procEntry + QStringLiteral("/exe")).symLinkTarget();
    const QString deletedMark = QStringLiteral(" (deleted)");
    if (target.endsWith(deletedMark))
        target.chop(deletedMark.size());
    return target;
}

bool isProcessEntry(const QString &name)
{
    bool isNumber = false;
    name.toUInt(&isNumber);
    return isNumber;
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

QStringList runningExecutableNames()
{
    QStringList names = runningExecutablePaths();
    for (QString &name : names)
        name = QFileInfo(name).fileName();
    return names;
}
#endif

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

QString executableName(DWORD id)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process)
        return {};
    QString name;
    HMODULE module = nullptr;
    DWORD needed = 0;
    if (EnumProcessModules(process, &module, sizeof(module), &needed)) {
        wchar_t buffer[MAX_PATH] = {};
        const DWORD length = GetModuleBaseNameW(process, module, buffer, MAX_PATH);
        name = QString::fromWCharArray(buffer, int(length));
    }
    CloseHandle(process);
    return name;
}

} // namespace

QStringList runningExecutableNames()
{
    QStringList names;
    for (const DWORD id : processIds()) {
        const QString name = executableName(id);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

#else
#include <QDir>
#include <QFileInfo>

namespace {

// The link names the executable file; a file deleted while it runs shows the
// kernel's " (deleted)" mark, which is not part of its name.
QString executableName(const QString &procEntry)
{
    QString target = QFileInfo(procEntry + QStringLiteral("/exe")).symLinkTarget();
    if (target.isEmpty())
        return {};
    const QString deletedMark = QStringLiteral(" (deleted)");
    if (target.endsWith(deletedMark))
        target.chop(deletedMark.size());
    return QFileInfo(target).fileName();
}

bool isProcessEntry(const QString &name)
{
    bool isNumber = false;
    name.toUInt(&isNumber);
    return isNumber;
}

} // namespace

QStringList runningExecutableNames()
{
    const QString procRoot = QStringLiteral("/proc");
    QStringList names;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!isProcessEntry(entry))
            continue;
        const QString name = executableName(procRoot + u'/' + entry);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}
#endif

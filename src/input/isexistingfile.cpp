#include "input/isexistingfile.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
bool IsExistingFile(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return false;
    // No access rights asked: the probe only proves that the file can be
    // opened, and a folder cannot without backup semantics.
    const HANDLE handle
        = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}
#else
bool IsExistingFile(const QString &path)
{
    // An embedded NUL would make the system probe a shorter, different path.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    if (stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Non-blocking, so a FIFO swapped in after the stat cannot hang the scan.
    const int descriptor = open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat opened { };
    const bool regular = fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode);
    close(descriptor);
    return regular;
}
#endif

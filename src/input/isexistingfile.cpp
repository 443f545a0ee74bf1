#include "input/isexistingfile.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>

#include <dirent.h>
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
bool isExistingFileAt(int folder, const char *name, unsigned char listedType)
{
    // Opening a device can have side effects (a tape rewinds), so anything not
    // listed as a regular file is looked up first and opened only when the
    // lookup, following links, finds a regular file.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (listedType == DT_REG) {
        flags |= O_NOFOLLOW; // a link swapped in since the listing is refused, not followed
    } else {
        struct stat info { };
        if (fstatat(folder, name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            return false;
    }
    // Non-blocking, so a FIFO swapped in since the listing or the lookup
    // cannot hang the scan; the fstat then refuses it.
    const int descriptor = openat(folder, name, flags);
    if (descriptor < 0)
        return false;
    struct stat opened { };
    const bool regular = fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode);
    close(descriptor);
    return regular;
}

bool IsExistingFile(const QString &path)
{
    // An embedded NUL would make the system probe a shorter, different path.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return false;
    return isExistingFileAt(AT_FDCWD, QFile::encodeName(path).constData(), DT_UNKNOWN);
}
#endif

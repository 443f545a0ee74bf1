/*
 * Writes finished files into one folder without overwriting anything it did not expect. A file is
 * first written whole under a new name with writeNewFile. It is then published with moveIfFree
 * when the final name is free, or with moveOver when that name holds a file whose stamp was taken
 * earlier. On POSIX every call works relative to the descriptor opened in the constructor; on
 * Windows names are joined to the path.
 */
#include "platform/openfolder.h"

#include <QFile>
#include <QIODevice>

#include <cerrno>

#ifdef Q_OS_WIN
#include <QDateTime>
#include <QFileInfo>

#include <windows.h>
#else
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 CopyChunk = 1024 * 1024;

} // namespace

#ifdef Q_OS_WIN

namespace {

// Maps the Windows errors that callers tell apart onto errno values; any other error becomes EIO.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    default:
        return EIO;
    }
}

const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

} // namespace

// Millisecond resolution only, scaled to nanoseconds: 1500 ms gives 1500000000.
qint64 fileClockNowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
}

OpenFolder::OpenFolder(const QString &path)
    : m_path(path)
{
    if (!QFileInfo(path).isDir())
        m_openError = ENOENT;
}

OpenFolder::~OpenFolder() = default;

bool OpenFolder::isOpen() const
{
    return m_openError == 0;
}

bool OpenFolder::isWritable() const
{
    return QFileInfo(m_path).isWritable();
}

std::optional<FileStamp> OpenFolder::stamp(const QString &name) const
{
    const QString full = m_path + u'\\' + name;
    // Opened with no access rights and without following a reparse point, which is enough to read
    // identity and times; backup semantics lets a folder be opened too.
    const HANDLE handle = CreateFileW(wide(full), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    const qint64 ticks
        = (qint64(information.ftLastWriteTime.dwHighDateTime) << 32) | information.ftLastWriteTime.dwLowDateTime;
    constexpr qint64 EpochTicks = 116444736000000000LL; // 1601 to 1970 in 100 ns
    // Volume serial and file index serve as device and inode. The write time moves from 100 ns
    // ticks since 1601 to nanoseconds since 1970, so ticks equal to EpochTicks give 0.
    return FileStamp { information.dwVolumeSerialNumber,
        (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow, (ticks - EpochTicks) * 100 };
}

bool OpenFolder::isFolder(const QString &name) const
{
    const QFileInfo info(m_path + u'\\' + name);
    return info.isDir() && !info.isSymLink();
}

int OpenFolder::writeNewFile(const QString &name, QIODevice &source)
{
    QFile target(m_path + u'\\' + name);
    // NewOnly makes the open fail when the name is already taken.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return errnoOf(GetLastError());
    while (true) {
        const QByteArray chunk = source.read(CopyChunk);
        if (chunk.isEmpty())
            break;
        if (target.write(chunk) != chunk.size()) {
            const int error = errnoOf(GetLastError());
            target.remove();
            return error;
        }
    }
    if (!target.flush()) {
        target.remove();
        return ENOSPC;
    }
    return 0;
}

int OpenFolder::moveIfFree(const QString &from, const QString &to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
    if (MoveFileExW(wide(m_path + u'\\' + from), wide(m_path + u'\\' + to), MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(GetLastError());
}

int OpenFolder::moveOver(const QString &from, const QString &to, const FileStamp &expected)
{
    const std::optional<FileStamp> now = stamp(to);
    // Only the file index is compared here, and a missing target also answers EEXIST.
    if (!now || now->file != expected.file)
        return EEXIST;
    // ReplaceFileW would keep the old file's identity; the window between
    // the look and the move is not closed here.
    if (MoveFileExW(
            wide(m_path + u'\\' + from), wide(m_path + u'\\' + to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return errnoOf(GetLastError());
}

void OpenFolder::remove(const QString &name)
{
    QFile::remove(m_path + u'\\' + name);
}

#else

namespace {

QByteArray native(const QString &name)
{
    return QFile::encodeName(name);
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        // Loops over short writes and retries on EINTR; any other failure leaves errno set for the
        // caller.
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Copies into the new file and closes it; 0 or the error.
int copyInto(QIODevice &source, int fd)
{
    int error = 0;
    while (error == 0) {
        const QByteArray chunk = source.read(CopyChunk);
        if (chunk.isEmpty())
            break;
        if (!writeAll(fd, chunk.constData(), chunk.size()))
            error = errno;
    }
    // An empty read ends the loop on a read error as well, so a source that is not at its end
    // counts as EIO.
    if (error == 0 && !source.atEnd())
        error = EIO;
    // The rename after this must not publish bytes still in flight.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // A close error is reported only when nothing failed before it, which keeps the first cause.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

#ifdef Q_OS_LINUX
int renameWithFlags(int folder, const QByteArray &from, const QByteArray &to, unsigned int flags)
{
    return ::renameat2(folder, from.constData(), folder, to.constData(), flags) == 0 ? 0 : errno;
}
#endif

bool unsupported(int error)
{
    // These are the codes a kernel or file system gives for a flag or call it does not support; on
    // them the next fallback is tried.
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

qint64 fileClockNowNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

OpenFolder::OpenFolder(const QString &path)
    : m_path(path)
{
    // A name holding a NUL cannot reach the system call and is refused as ENOENT; an empty path
    // opens the current folder.
    m_descriptor = path.contains(QChar(u'\0'))
        ? -1
        : ::open(native(path.isEmpty() ? QStringLiteral(".") : path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_openError = m_descriptor < 0 ? (path.contains(QChar(u'\0')) ? ENOENT : errno) : 0;
}

OpenFolder::~OpenFolder()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool OpenFolder::isOpen() const
{
    return m_descriptor >= 0;
}

bool OpenFolder::isWritable() const
{
    // Creating entries needs both write and search permission on the folder, checked with the
    // effective ids.
    return isOpen() && ::faccessat(m_descriptor, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

std::optional<FileStamp> OpenFolder::stamp(const QString &name) const
{
    struct stat info { };
    if (!isOpen() || ::fstatat(m_descriptor, native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    // ctime moves with content changes and with metadata changes such as chmod.
    return FileStamp { quint64(info.st_dev), quint64(info.st_ino),
        qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec };
}

bool OpenFolder::isFolder(const QString &name) const
{
    struct stat info { };
    // A link to a folder does not count, since the entry itself is examined.
    return isOpen() && ::fstatat(m_descriptor, native(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(info.st_mode);
}

int OpenFolder::writeNewFile(const QString &name, QIODevice &source)
{
    if (!isOpen())
        return m_openError;
    // O_EXCL refuses whatever stands at the name, a link included.
    const int fd
        = ::openat(m_descriptor, native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    // On failure the half-written file is unlinked by name, so no partial file stays behind.
    const int error = copyInto(source, fd);
    if (error != 0)
        remove(name);
    return error;
}

int OpenFolder::moveIfFree(const QString &from, const QString &to)
{
    if (!isOpen())
        return m_openError;
    const QByteArray source = native(from);
    const QByteArray target = native(to);
#ifdef Q_OS_LINUX
    const int renamed = renameWithFlags(m_descriptor, source, target, RENAME_NOREPLACE);
    // Any answer other than an unsupported flag is final. Otherwise a hard link under the new name
    // is tried, which fails with EEXIST on a taken name, and then the old name is unlinked.
    if (!unsupported(renamed))
        return renamed;
#endif
    // A second name that cannot be made over a taken one (network file
    // systems without the flag), then the first name goes.
    if (::linkat(m_descriptor, source.constData(), m_descriptor, target.constData(), 0) == 0) {
        ::unlinkat(m_descriptor, source.constData(), 0);
        return 0;
    }
    const int linked = errno;
    // Only a file system without hard links, signalled by EPERM or an unsupported code, goes on to
    // the last fallback. For example, EACCES returns as it stands, while ENOTSUP goes on.
    if (linked == EEXIST || !(unsupported(linked) || linked == EPERM))
        return linked;
    // A file system without links either: look, then rename; the one place
    // where a writer slipping in between is not caught.
    if (stamp(to))
        return EEXIST;
    return ::renameat(m_descriptor, source.constData(), m_descriptor, target.constData()) == 0 ? 0 : errno;
}

int OpenFolder::moveOver(const QString &from, const QString &to, const FileStamp &expected)
{
    if (!isOpen())
        return m_openError;
    const std::optional<FileStamp> now = stamp(to);
    // A target that has vanished since the stamp is treated as a free name.
    if (!now)
        return moveIfFree(from, to);
    // Device and inode must both match; a changed ctime alone does not refuse the move.
    if (now->file != expected.file || now->device != expected.device)
        return EEXIST;
    const QByteArray source = native(from);
    const QByteArray target = native(to);
#ifdef Q_OS_LINUX
    // Swapped in one step, then the file that came out is checked: when
    // another writer replaced the expected one meanwhile, its file is put
    // back as it was.
    const int exchanged = renameWithFlags(m_descriptor, source, target, RENAME_EXCHANGE);
    if (exchanged == 0) {
        // After the swap the old target sits under the source name, so its identity decides the
        // outcome.
        const std::optional<FileStamp> displaced = stamp(from);
        if (displaced && displaced->file == expected.file && displaced->device == expected.device) {
            remove(from);
            return 0;
        }
        // Swapping again puts both names back as they were.
        renameWithFlags(m_descriptor, source, target, RENAME_EXCHANGE);
        return EEXIST;
    }
    if (!unsupported(exchanged))
        return exchanged;
#endif
    // Without exchange support, a plain rename replaces the target once the identity check above
    // has passed.
    return ::renameat(m_descriptor, source.constData(), m_descriptor, target.constData()) == 0 ? 0 : errno;
}

void OpenFolder::remove(const QString &name)
{
    // Nothing is removed from a folder that failed to open.
    if (isOpen())
        ::unlinkat(m_descriptor, native(name).constData(), 0);
}

#endif

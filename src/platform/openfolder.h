#pragma once

#include <QString>

#include <optional>

class QIODevice;

// What identifies a file and when it last changed: two looks at one name
// tell whether the same file is still there.
struct FileStamp {
    quint64 device = 0;
    quint64 file = 0;
    qint64 changedNs = 0; // status change (POSIX ctime), else last write; since the epoch
};

// The system clock in the file system's unit, to compare with changedNs.
qint64 fileClockNowNs();

// A folder opened once and then written by names relative to it, so that a
// folder swapped for a link after the opening cannot redirect what is
// written (POSIX: a descriptor and the *at calls, no name followed as a
// link). Windows has no such calls in its C library: there the names are
// joined to the path, and a swap between opening and writing is not caught.
// Errors are errno values (ENOSPC, EACCES, EEXIST, ...) on every platform.
class OpenFolder {
public:
    // Follows a link given as the folder itself: that is the user's choice.
    explicit OpenFolder(const QString &path);
    ~OpenFolder();
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;

    bool isOpen() const;
    // Why it could not be opened; 0 when it was.
    int openError() const { return m_openError; }
    QString path() const { return m_path; }

    bool isWritable() const;
    // The entry of that name, not followed when it is a link; nullopt when
    // there is none.
    std::optional<FileStamp> stamp(const QString &name) const;
    bool isFolder(const QString &name) const;

    // Writes the source into a file of that name created now (nothing that
    // stands there is written through, a link included), flushed to the
    // disk. Returns 0, or the error, in which case no file is left.
    int writeNewFile(const QString &name, QIODevice &source);
    // Renames "from" to "to" only when "to" is free: EEXIST when it is not,
    // in one step, so no other writer can slip in between.
    int moveIfFree(const QString &from, const QString &to);
    // Renames "from" over "to" only when "to" is still the file of the stamp
    // (a file another writer put there since is left alone: EEXIST).
    int moveOver(const QString &from, const QString &to, const FileStamp &expected);
    void remove(const QString &name);

private:
    QString m_path;
    int m_descriptor = -1;
    int m_openError = 0;
};

#include "convert/resultfile.h"

#include "convert/naming.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

namespace {

// Short and unrelated to the book's name, so that any name the file system
// takes for the result also leaves room for this one.
QString temporaryName()
{
    return QStringLiteral(".quarvel-%1.part").arg(QRandomGenerator::global()->generate64(), 0, 36);
}

// The folder as messages name it: without its last separator, unless it is
// the root.
QString folderOfOutput(const QString &outputPath)
{
    QString folder = FolderOf(outputPath);
    if (folder.size() > 1 && folder.endsWith(pathSeparator()))
        folder.chop(1);
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

// "book (2).mobi" for the second, and so on; the extension is the last dot's.
QString numberedName(const QString &name, int number)
{
    if (number == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype at = dot > 0 ? dot : name.size();
    return name.left(at) + QStringLiteral(" (%1)").arg(number) + name.mid(at);
}

// Numbers beyond this are not tried: a folder holding them all is a fault.
constexpr int MaxNumber = 10000;

} // namespace

BookDestination::BookDestination(const QString &outputPath, qint64 runStartNs)
    : m_output(outputPath)
    , m_folderText(folderOfOutput(outputPath))
    , m_runStartNs(runStartNs)
    , m_folder(FolderOf(outputPath).isEmpty() ? QStringLiteral(".") : FolderOf(outputPath))
{
}

Result<> BookDestination::check() const
{
    if (!m_folder.isOpen())
        return Failure { reasonFor(m_folder.openError()) };
    if (m_folder.isFolder(FileNameOf(m_output)))
        return Failure { QStringLiteral("a folder has the result's name") };
    if (!m_folder.isWritable())
        return Failure { QStringLiteral("the destination is not writable") };
    return {};
}

Result<> BookDestination::deliver(const QString &bookPath)
{
    if (Result<> checked = check(); !checked)
        return checked;
    QFile book(bookPath);
    if (!book.open(QIODevice::ReadOnly))
        return Failure { QStringLiteral("the finished book cannot be read") };
    QString temporary;
    int error = EEXIST;
    // A name taken by chance is tried again with another.
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        temporary = temporaryName();
        book.seek(0);
        error = m_folder.writeNewFile(temporary, book);
    }
    if (error != 0)
        return Failure { reasonFor(error == EEXIST ? EACCES : error) };
    Result<> placed = placeUnder(temporary);
    if (!placed)
        m_folder.remove(temporary);
    return placed;
}

// The first of "name", "name (2)", ... that is free or holds a file from
// before this run started takes the book.
Result<> BookDestination::placeUnder(const QString &temporary)
{
    const QString planned = FileNameOf(m_output);
    for (int number = 1; number <= MaxNumber; ++number) {
        const QString name = numberedName(planned, number);
        const std::optional<FileStamp> there = m_folder.stamp(name);
        int error = 0;
        if (!there)
            error = m_folder.moveIfFree(temporary, name);
        else if (there->changedNs < m_runStartNs && !m_folder.isFolder(name))
            error = m_folder.moveOver(temporary, name, *there);
        else
            error = EEXIST;
        if (error == 0) {
            m_output = m_output.left(m_output.size() - planned.size()) + name;
            return {};
        }
        if (error != EEXIST)
            return Failure { reasonFor(error) };
    }
    return Failure { reasonFor(EEXIST) };
}

QString BookDestination::reasonFor(int error) const
{
    switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return QStringLiteral("the destination folder %1 is full").arg(m_folderText);
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
        return QStringLiteral("the destination is not writable");
    case EISDIR:
    case ENOTEMPTY:
        return QStringLiteral("a folder has the result's name");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the destination folder does not exist");
    default:
        return QStringLiteral("the book could not be written: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

bool isToolOutput(const QString &path)
{
    const std::optional<int> attributes = readFileAttributes(path);
    int excluded = FileAttribute::Directory | FileAttribute::ReparsePoint | FileAttribute::System;
#ifdef Q_OS_WIN
    excluded |= FileAttribute::Hidden;
#endif
    return attributes && !(*attributes & excluded);
}

/*
 * Derives an item's names and paths from its source path: the file name, the folder, the name
 * without its extension, and where its book goes. Positions pass through position16, which turns
 * Qt's zero-based index into a one-based position (a missing character, -1, becomes 0) and raises
 * the overflow error above 32,767. An index file of a multi-file document takes the name of its
 * folder.
 */
#include "convert/naming.h"

#include "base/collapsebackslashes.h"
#include "platform/runtimeerror.h"

#include <limits>

namespace {

// A 1-based position as the classic 16-bit integer took it; 0 when absent.
qsizetype position16(qsizetype index)
{
    const qsizetype position = index + 1;
    if (position > std::numeric_limits<qint16>::max())
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return position;
}

} // namespace

QString FileNameOf(const QString &path, PathStyle style)
{
    // Without a separator, lastIndexOf gives -1 and mid(0) returns the whole path; unlike
    // FolderOf, this path has no 16-bit check.
    return path.mid(path.lastIndexOf(pathSeparator(style)) + 1);
}

QString FolderOf(const QString &path, PathStyle style)
{
    // The one-based position equals the length up to and including the separator; with
    // backslashes, "C:\books\a.djvu" gives 9 and therefore "C:\books\".
    return path.left(position16(path.lastIndexOf(pathSeparator(style))));
}

QString StripExtension(const QString &fileName)
{
    const qsizetype dot = position16(fileName.lastIndexOf(u'.'));
    // "a.djvu" gives 2 and becomes "a"; ".djvu" gives 1 and stays whole; a name without a dot
    // gives 0 and stays whole.
    return dot > 1 ? fileName.left(dot - 1) : fileName;
}

QString outputPathInFolder(
    const QString &folderText, const QString &baseName, PathStyle style, const QString &extension)
{
    return CollapseBackslashes(folderText + separatorText(style) + baseName + extension, style);
}

QString outputPathBesideSource(
    const QString &sourcePath, const QString &baseName, PathStyle style, const QString &extension)
{
    // FolderOf keeps its trailing separator, so the added one makes a doubled separator before the
    // collapse.
    return CollapseBackslashes(FolderOf(sourcePath, style) + separatorText(style) + baseName + extension, style);
}

bool isIndexFileName(const QString &fileName)
{
    return fileName.compare(QLatin1String("index.djvu"), Qt::CaseInsensitive) == 0
        || fileName.compare(QLatin1String("index.djv"), Qt::CaseInsensitive) == 0;
}

namespace {

// The name of the folder that holds an index; empty for an index at a
// drive's root or without a folder, which keeps its own name.
QString indexFolderName(const QString &sourcePath, PathStyle style)
{
    if (!isIndexFileName(FileNameOf(sourcePath, style)))
        return {};
    QString folder = FolderOf(sourcePath, style);
    // Dropping the trailing separator lets FileNameOf return the folder's own name: "D:\Moby
    // Dick\index.djvu" gives "Moby Dick".
    folder.chop(1);
    const QString folderName = FileNameOf(folder, style);
    // "D:\index.djvu" leaves "D:" with no separator, and its colon marks a root, so the index
    // keeps its own name; an index without a folder gives an empty name the same way.
    return folderName.endsWith(u':') ? QString() : folderName;
}

} // namespace

QString bookBaseName(const QString &sourcePath, PathStyle style)
{
    const QString folderName = indexFolderName(sourcePath, style);
    return folderName.isEmpty() ? StripExtension(FileNameOf(sourcePath, style)) : folderName;
}

QString documentName(const QString &sourcePath, PathStyle style)
{
    const QString folderName = indexFolderName(sourcePath, style);
    const QString fileName = FileNameOf(sourcePath, style);
    return folderName.isEmpty() ? fileName : folderName + separatorText(style) + fileName;
}

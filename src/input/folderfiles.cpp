#include "input/folderfiles.h"

#include "base/collapsebackslashes.h"
#include "input/documentnames.h"
#include "input/filelist.h"
#include "input/indirectdocuments.h"
#include "input/listfiles.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/yield.h"

#include <optional>

namespace {
constexpr int HiddenArchive = FileAttribute::Hidden | FileAttribute::Archive;

// Outside Windows only a dot name carries the hidden bit, so no other file
// can have the value hidden and archive and its attributes need no read.
bool mayBeHiddenArchive(const QString &name)
{
    return nativePathStyle() == PathStyle::Windows || name.startsWith(u'.');
}

// ListFiles has just proved with IsExistingFile that the file can be opened;
// nothing runs in between that could change the answer, so it is not asked
// again. A file whose attributes cannot be read any more has vanished since:
// it is skipped like one that failed the probe.
bool isListable(const QString &name, const QString &path)
{
    if (!mayBeHiddenArchive(name))
        return true;
    const std::optional<int> attributes = readFileAttributes(path);
    return attributes && *attributes != HiddenArchive;
}
// The hidden-and-archive rule holds for them too; one whose attributes
// cannot be read (its folder cannot be entered) is named.
bool isRefusedListable(const QString &name, const QString &path)
{
    if (!mayBeHiddenArchive(name))
        return true;
    const std::optional<int> attributes = readFileAttributes(path);
    return !attributes || *attributes != HiddenArchive;
}
} // namespace

void AppendFolderDocuments(FileList &list, const QStringList &folders, const QStringList &unopenedFolders)
{
    // A tree of many folders or a folder of many files keeps this phase busy
    // as long as the folder scan before it, so it lets the window in as often.
    PacedYield pace;
    for (const QString &entry : folders) {
        pace();
        if (isClosing())
            return;
        const QString folder = entry.chopped(1);
        QStringList refused;
        QStringList names = ListFiles(folder, DocumentListingPattern, &pace, &refused);
        names.removeIf([](const QString &name) { return !isDocumentName(name); });
        const QSet<QString> parts = partsOfIndirectDocuments(folder, names);
        for (const QString &name : names) {
            if (isClosing())
                return;
            if (name.startsWith(u'~') || parts.contains(partKey(name)))
                continue;
            const QString path = folder + pathSeparator() + name;
            if (isListable(name, path))
                list.append(CollapseBackslashes(path));
            pace();
        }
        for (const QString &name : std::as_const(refused)) {
            const QString path = folder + pathSeparator() + name;
            if (!name.startsWith(u'~') && isDocumentName(name) && isRefusedListable(name, path))
                list.append(CollapseBackslashes(path));
        }
    }
    for (const QString &folder : unopenedFolders)
        list.append(CollapseBackslashes(folder.endsWith(pathSeparator()) ? folder.chopped(1) : folder));
}

#include "input/folderfiles.h"

#include "input/collapsebackslashes.h"
#include "input/filelist.h"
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
} // namespace

void AppendFolderFiles(FileList &list, const QStringList &folders, const QString &pattern)
{
    for (const QString &entry : folders) {
        if (isClosing())
            return;
        const QString folder = entry.chopped(1);
        for (const QString &name : ListFiles(folder, pattern)) {
            if (name.startsWith(u'~'))
                continue;
            const QString path = folder + pathSeparator() + name;
            if (isListable(name, path))
                list.append(CollapseBackslashes(path));
        }
    }
}

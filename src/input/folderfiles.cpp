#include "input/folderfiles.h"

#include "input/collapsebackslashes.h"
#include "input/filelist.h"
#include "input/isexistingfile.h"
#include "input/listfiles.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"

#include <optional>

namespace {
constexpr int HiddenArchive = FileAttribute::Hidden | FileAttribute::Archive;

// A file whose attributes cannot be read any more has vanished since the
// probe: it is skipped like one that failed the probe.
bool isListable(const QString &path)
{
    if (!IsExistingFile(path))
        return false;
    const std::optional<int> attributes = readFileAttributes(path);
    return attributes && *attributes != HiddenArchive;
}
} // namespace

void AppendFolderFiles(FileList &list, const QStringList &folders, const QString &pattern)
{
    for (const QString &entry : folders) {
        const QString folder = entry.chopped(1);
        for (const QString &name : ListFiles(folder, pattern)) {
            if (name.startsWith(u'~'))
                continue;
            const QString path = folder + pathSeparator() + name;
            if (isListable(path))
                list.append(CollapseBackslashes(path));
        }
    }
}

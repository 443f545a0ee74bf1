/*
 * Turns a drop into list entries. Each folder is scanned with its own folder list and its
 * documents are appended; each other path is appended if DocumentRefusals admits it.
 */
#include "input/droppedpaths.h"

#include "input/filelist.h"
#include "input/folderfiles.h"
#include "input/getsubdirectories.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"

DocumentRefusals AppendDroppedPaths(FileList &list, const QStringList &paths, ErrorReporter &reporter)
{
    DocumentRefusals refusals;
    for (const QString &path : paths) {
        const bool found = PathExists(path);
        const bool isFolder = FolderExists(path);
        // A missing path falls through to admit, which lets it through.
        if (found && isFolder) {
            QStringList folders { path + pathSeparator() };
            QStringList unopened;
            GetSubDirectories2016(folders, true, reporter, &unopened);
            AppendFolderDocuments(list, folders, unopened);
        } else if (refusals.admit(path)) {
            list.append(path);
        }
    }
    return refusals;
}

/*
 * Runs Add All as a chain of trapped steps: browse from the stored folder, store the choice, scan
 * its tree, then append the documents found.
 */
#include "input/addallcommand.h"

#include "base/errorreport.h"
#include "base/errortrap.h"
#include "base/settings.h"
#include "base/windowpointer.h"
#include "input/browseforfolder.h"
#include "input/folderfiles.h"
#include "input/getsubdirectories.h"
#include "platform/paths.h"

void AddAllDjVuFiles(
    FileList &list, Dialogs &dialogs, SettingsStore &settings, WindowPointer &pointer, ErrorReporter &reporter)
{
    ErrorTrap trap(reporter, TrapLocation::PushButton4);
    QString startFolder;
    QString chosen;
    QStringList folders;
    QStringList unopened;
    trap.step(102, [&] { startFolder = Settings::LastFolder.read(settings); });
    trap.step(104, [&] { chosen = BrowseForFolder(dialogs, BrowseFolderTitle, startFolder); });
    // A cancelled browser gives an empty folder, and the command stops before the stored folder or
    // the pointer is touched.
    if (trap.test(106, [&] { return chosen.isEmpty(); }))
        return;
    trap.step(108, [&] { Settings::LastFolder.write(settings, chosen); });
    trap.step(110, [&] { pointer.setPointer(Pointer::Hourglass); });
    // The scan takes folder entries that end in the separator, and AppendFolderDocuments chops
    // that last character off each.
    trap.step(112, [&] { folders = QStringList { chosen + pathSeparator() }; });
    // Folders the scan cannot read land in unopened, so they are appended too and named by the
    // run.
    trap.step(114, [&] { GetSubDirectories2016(folders, true, reporter, &unopened); });
    trap.step(116, [&] { AppendFolderDocuments(list, folders, unopened); });
    trap.step(118, [&] { pointer.setPointer(Pointer::Default); });
}

/*
 * Runs Add DjVu Files: it opens the multiple-selection dialog, splits the NUL-separated answer
 * into paths, admits each one through DocumentRefusals and appends it, and then shows what was
 * refused.
 */
#include "input/addfilescommand.h"

#include "base/collapsebackslashes.h"
#include "base/errorreport.h"
#include "base/errortrap.h"
#include "input/documentnames.h"
#include "input/documentrefusals.h"
#include "input/filelist.h"
#include "platform/dialogs.h"
#include "platform/runtimeerror.h"

#include <QStringList>

namespace {
const QString DialogTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString TooManyFiles
    = QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");
} // namespace

void AddDjVuFiles(FileList &list, Dialogs &dialogs, ErrorReporter &reporter)
{
    ErrorTrap trap(reporter, TrapLocation::PushButton1);
    QString fileName;
    bool selectionTooLarge = false;
    trap.step(100, [&] {
        try {
            fileName = dialogs.openFiles(DialogTitle, DocumentDialogFilter);
        } catch (const RuntimeError &error) {
            // Only a selection too large for the dialog's buffer is handled here; any other error
            // is rethrown into the trap of step 100.
            if (error.number() != ErrorNumber::DialogBufferTooSmall)
                throw;
            selectionTooLarge = true;
        }
    });
    if (selectionTooLarge) {
        dialogs.message(TooManyFiles);
        return;
    }
    // Nothing was chosen, so nothing is appended and no refusal message is shown.
    if (fileName.isEmpty())
        return;

    QStringList parts;
    DocumentRefusals refusals;
    trap.step(102, [&] { parts = fileName.split(QChar(u'\0')); });
    // One part is a single full path. Several parts are a folder followed by the names chosen in
    // it: "C:\Books", "a.djvu", "b.djvu" gives two paths.
    if (parts.size() == 1) {
        trap.step(104, [&] {
            if (refusals.admit(parts.first()))
                list.append(parts.first());
        });
    } else {
        // An empty folder: the names are full paths from several folders.
        const bool fullPaths = parts.first().isEmpty();
        // Starts at 1 because part 0 is the folder or the empty marker, not a file.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            trap.step(106, [&] {
                const QString path
                    = fullPaths ? parts.at(i) : CollapseBackslashes(parts.first() + separatorText() + parts.at(i));
                if (refusals.admit(path))
                    list.append(path);
            });
        }
    }
    // Shown once after every part, so all refusals share one message.
    refusals.show(dialogs);
}

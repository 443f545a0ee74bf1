#include "input/addfilescommand.h"

#include "app/errorreport.h"
#include "app/errortrap.h"
#include "input/collapsebackslashes.h"
#include "input/filelist.h"
#include "platform/dialogs.h"
#include "platform/runtimeerror.h"

#include <QStringList>

namespace {
const QString DialogTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString DialogFilter = QStringLiteral("DjVu Files (*.djvu)");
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
            fileName = dialogs.openFiles(DialogTitle, DialogFilter);
        } catch (const RuntimeError &error) {
            if (error.number() != ErrorNumber::DialogBufferTooSmall)
                throw;
            selectionTooLarge = true;
        }
    });
    if (selectionTooLarge) {
        dialogs.message(TooManyFiles);
        return;
    }
    if (fileName.isEmpty())
        return;

    QStringList parts;
    trap.step(102, [&] { parts = fileName.split(QChar(u'\0')); });
    if (parts.size() == 1) {
        trap.step(104, [&] { list.append(parts.first()); });
        return;
    }
    for (qsizetype i = 1; i < parts.size(); ++i)
        trap.step(106, [&] { list.append(CollapseBackslashes(parts.first() + separatorText() + parts.at(i))); });
}

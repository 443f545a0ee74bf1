/*
 * Builds a two-entry context menu for a book, runs it at the given screen point and passes the
 * chosen entry to the desktop shell; closing the menu without a choice does nothing.
 */
#include "app/ui/bookmenu.h"

#include "platform/desktopshell.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

void showBookMenu(const QString &book, DesktopShell &shell, const QPoint &globalPosition, QWidget *parent)
{
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("BookMenu"));
    QAction *open = menu.addAction(QStringLiteral("Open Book"));
    // A book moved or deleted since cannot be opened; its folder still can.
    open->setEnabled(QFileInfo::exists(book));
    const QAction *show = menu.addAction(QStringLiteral("Show in Folder"));
    const QAction *chosen = menu.exec(globalPosition);
    if (chosen == open)
        shell.openFile(book);
    else if (chosen == show)
        shell.openFolder(QDir::toNativeSeparators(QFileInfo(book).absolutePath()));
}

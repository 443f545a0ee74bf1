#pragma once

#include <QPoint>
#include <QString>

class DesktopShell;
class QWidget;

// The context menu of a converted row: "Open Book" opens the book with the
// desktop's reader, "Show in Folder" opens the folder it went to.
void showBookMenu(const QString &book, DesktopShell &shell, const QPoint &globalPosition, QWidget *parent);

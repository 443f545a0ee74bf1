/*
 * Hands folders and files to the desktop as local-file URLs and web addresses as given, without
 * checking whether opening worked.
 */
#include "platform/ui/widgetshell.h"

#include <QDesktopServices>
#include <QUrl>

void WidgetShell::openFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WidgetShell::openFile(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WidgetShell::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

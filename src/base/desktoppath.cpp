/*
 * Finds the user's desktop folder, falling back to the home folder, and returns it with native
 * separators and one trailing separator.
 */
#include "base/desktoppath.h"

#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"

#include <QDir>
#include <QStandardPaths>

QString DesktopPath()
{
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // A desktop location that is reported but does not exist on disk is replaced by the home
    // folder.
    if (!desktop.isEmpty() && !FolderExists(desktop))
        desktop = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    if (desktop.isEmpty())
        throw RuntimeError(ErrorNumber::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    desktop = QDir::toNativeSeparators(desktop);
    return desktop.endsWith(pathSeparator()) ? desktop : desktop + pathSeparator();
}

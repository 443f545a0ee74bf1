/*
 * Supplies the separator as text and the executable's folder with native separators.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>

QString separatorText(PathStyle style)
{
    return QString(pathSeparator(style));
}

QString applicationFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

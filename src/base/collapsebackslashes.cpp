/*
 * Collapses doubled path separators and reduces a leading run of separators to the root that the
 * path style uses.
 */
#include "base/collapsebackslashes.h"

namespace {
QString collapseDoubled(QStringView text, QChar separator)
{
    const QString doubled(2, separator);
    // QString::replace scans left to right and does not rescan what it replaced, so three
    // separators in a row become two.
    return text.toString().replace(doubled, QString(separator));
}
} // namespace

QString CollapseBackslashes(const QString &path, PathStyle style)
{
    const QChar separator = pathSeparator(style);
    if (!path.startsWith(separator))
        return collapseDoubled(path, separator);

    qsizetype restStart = 0;
    // Every leading separator is skipped here. On Windows, a path opening with three separators
    // gets exactly two back as its root; elsewhere it gets one.
    while (restStart < path.size() && path.at(restStart) == separator)
        ++restStart;
    const QString root = style == PathStyle::Windows ? QString(2, separator) : QString(separator);
    return root + collapseDoubled(QStringView(path).mid(restStart), separator);
}

/*
 * Parses the converter's info file into a BookInfo, one record per line. A repeated field keeps
 * its last value, and each entry line adds one to outlineEntries.
 */
#include "convert/bookinfo.h"

#include <QFile>

BookInfo readBookInfo(const QString &path)
{
    BookInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    // One record a line, fields separated by TAB; unknown kinds are left for
    // whoever knows them.
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        const QString kind = line.section(u'\t', 0, 0);
        if (kind == QLatin1String("title"))
            info.title = line.section(u'\t', 1).trimmed();
        else if (kind == QLatin1String("author"))
            info.author = line.section(u'\t', 1).trimmed();
        else if (kind == QLatin1String("language"))
            info.language = line.section(u'\t', 1).trimmed();
        else if (kind == QLatin1String("date"))
            info.date = line.section(u'\t', 1).trimmed();
        else if (kind == QLatin1String("entry"))
            ++info.outlineEntries;
    }
    return info;
}

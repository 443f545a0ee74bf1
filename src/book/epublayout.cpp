#include "book/epublayout.h"

#include <QHash>
#include <QRegularExpression>

namespace EpubLayout {

QString placedBoxStyle(const QRect &box)
{
    return QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px")
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

QRect placedBox(const QString &style)
{
    static const QRegularExpression property(
        QStringLiteral("(?:^|;)\\s*(left|top|width|height)\\s*:\\s*(-?\\d+(?:\\.\\d+)?)px\\s*(?=;|$)"));
    QHash<QString, int> found;
    for (const QRegularExpressionMatch &match : property.globalMatch(style))
        found.insert(match.captured(1), qRound(match.captured(2).toDouble()));
    if (found.size() < 4)
        return {};
    return QRect(found.value(QStringLiteral("left")), found.value(QStringLiteral("top")),
        found.value(QStringLiteral("width")), found.value(QStringLiteral("height")));
}

} // namespace EpubLayout

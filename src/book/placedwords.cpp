#include "book/placedwords.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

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

QList<BookWord> placedWords(QByteArrayView xhtml)
{
    QXmlStreamReader xml(xhtml.toByteArray());
    QList<BookWord> words;
    QStringList styles; // of the open elements, innermost last
    bool inBody = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            styles.append(xml.attributes().value(QStringLiteral("style")).toString());
            inBody = inBody || xml.name() == u"body";
        } else if (xml.isEndElement()) {
            styles.removeLast();
            inBody = inBody && xml.name() != u"body";
        } else if (xml.isCharacters() && inBody && !xml.isWhitespace()) {
            const QString text = xml.text().toString().simplified();
            if (!text.isEmpty())
                words.append({ text, placedBox(styles.isEmpty() ? QString() : styles.last()) });
        }
    }
    if (xml.hasError())
        return {};
    return words;
}

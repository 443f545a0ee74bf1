#include "book/placedwords.h"

#include "book/epublayout.h"

#include <QStringList>
#include <QXmlStreamReader>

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
                words.append({ text, EpubLayout::placedBox(styles.isEmpty() ? QString() : styles.last()) });
        }
    }
    if (xml.hasError())
        return {};
    return words;
}

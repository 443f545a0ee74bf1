#include "epubpagedocument.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// XML has no place for control characters, and a word is one line.
QString wordText(const std::string &utf8)
{
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = u' ';
    }
    return text.simplified();
}

// The text is invisible; its size only decides where a reader draws the
// selection and where a word can be tapped. Its height follows the line
// (a word's own box is as high as its letters reach), and it is narrowed
// where an average letter of half the size's width would overrun the box,
// since a reader's font is not known here.
int fontSize(const PageWord &word, qsizetype letters)
{
    const double byHeight = word.lineHeight * 0.85;
    const double byWidth = letters > 0 ? word.width / (0.55 * double(letters)) : byHeight;
    return std::max(1, int(std::lround(std::min(byHeight, byWidth))));
}

} // namespace

QByteArray writePageDocument(const EpubPage &page)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    xml.writeStartElement(QStringLiteral("html"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/1999/xhtml"));
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeEmptyElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Page %1").arg(page.number));
    xml.writeEmptyElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("viewport"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("width=%1, height=%2").arg(page.width).arg(page.height));
    xml.writeEmptyElement(QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("stylesheet"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    xml.writeAttribute(QStringLiteral("href"), page.styleHref);
    xml.writeEndElement(); // head

    xml.writeStartElement(QStringLiteral("body"));
    xml.writeAttribute(QStringLiteral("style"), QStringLiteral("width:%1px;height:%2px").arg(page.width).arg(page.height));
    xml.writeEmptyElement(QStringLiteral("img"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("src"), page.pictureHref);
    xml.writeAttribute(QStringLiteral("width"), QString::number(page.width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(page.height));
    xml.writeAttribute(QStringLiteral("alt"), QStringLiteral("Page %1").arg(page.number));
    if (page.words && !page.words->empty()) {
        xml.writeStartElement(QStringLiteral("div"));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("text"));
        bool first = true;
        for (const PageWord &word : *page.words) {
            const QString text = wordText(word.text);
            if (text.isEmpty())
                continue;
            // Words apart by a space, so that a search finds phrases and a
            // copied selection reads as text.
            if (!first)
                xml.writeCharacters(QStringLiteral(" "));
            first = false;
            xml.writeStartElement(QStringLiteral("span"));
            xml.writeAttribute(QStringLiteral("style"),
                QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;font-size:%5px;line-height:%4px")
                    .arg(word.x)
                    .arg(word.lineY)
                    .arg(word.width)
                    .arg(word.lineHeight)
                    .arg(fontSize(word, text.size())));
            xml.writeCharacters(text);
            xml.writeEndElement();
        }
        xml.writeEndElement(); // div
    }
    xml.writeEndElement(); // body
    xml.writeEndElement(); // html
    xml.writeEndDocument();
    return bytes;
}

QByteArray pageStyleSheet()
{
    return QByteArrayLiteral("html, body { margin: 0; padding: 0; }\n"
                             "body { position: relative; overflow: hidden; }\n"
                             "img.page { position: absolute; left: 0; top: 0; }\n"
                             "div.text span { position: absolute; white-space: pre; color: transparent; }\n");
}

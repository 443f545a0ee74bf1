/*
 * Produces the XHTML document of one fixed-layout page and the CSS that all pages share.
 * writePageDocument sizes the viewport and body to the picture's pixels, puts the picture at the
 * top left, and, when there are words, adds a div of spans that EpubLayout positions and sizes one
 * by one. pageStyleSheet supplies the absolute positioning and transparency those spans and the
 * picture rely on, so the two functions must change together.
 */
#include "book/epubpagedocument.h"

#include "book/epublayout.h"

#include <QXmlStreamWriter>

namespace {

} // namespace

QByteArray writePageDocument(const EpubPage &page)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    // Auto-formatting stays off so no indentation text lands between the spans, where only the
    // single spaces written below belong.
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    // writeDTD writes the string as given: the HTML5 doctype.
    xml.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    xml.writeStartElement(QStringLiteral("html"));
    xml.writeDefaultNamespace(EpubLayout::Xhtml);
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeEmptyElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
    // Title and alt text both read "Page N"; page 3 gives "Page 3".
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Page %1").arg(page.number));
    xml.writeEmptyElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("viewport"));
    // A 1200 by 1800 picture gives "width=1200, height=1800", and the body style below repeats the
    // same pixel size.
    xml.writeAttribute(
        QStringLiteral("content"), QStringLiteral("width=%1, height=%2").arg(page.width).arg(page.height));
    xml.writeEmptyElement(QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("stylesheet"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
    xml.writeAttribute(QStringLiteral("href"), page.styleHref);
    xml.writeEndElement(); // head

    xml.writeStartElement(QStringLiteral("body"));
    xml.writeAttribute(
        QStringLiteral("style"), QStringLiteral("width:%1px;height:%2px").arg(page.width).arg(page.height));
    xml.writeEmptyElement(QStringLiteral("img"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("src"), page.pictureHref);
    xml.writeAttribute(QStringLiteral("width"), QString::number(page.width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(page.height));
    xml.writeAttribute(QStringLiteral("alt"), QStringLiteral("Page %1").arg(page.number));
    // A null words pointer and an empty list both leave out the div.
    if (page.words && !page.words->empty()) {
        xml.writeStartElement(QStringLiteral("div"));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("text"));
        bool first = true;
        for (const BookWord &word : *page.words) {
            // A word whose placed text comes back empty is skipped with no separator, so first
            // stays true until a word is actually written.
            const QString text = EpubLayout::placedWordText(word.text);
            if (text.isEmpty())
                continue;
            // Words apart by a space, so that a search finds phrases and a
            // copied selection reads as text.
            if (!first)
                xml.writeCharacters(QStringLiteral(" "));
            first = false;
            xml.writeStartElement(QStringLiteral("span"));
            xml.writeAttribute(QStringLiteral("style"), EpubLayout::placedWordStyle(word.box, text));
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
    // Spans are transparent so the picture shows through while the text stays searchable and
    // selectable; white-space: pre keeps each span's spaces as written.
    return QByteArrayLiteral("html, body { margin: 0; padding: 0; }\n"
                             "body { position: relative; overflow: hidden; }\n"
                             "img.page { position: absolute; left: 0; top: 0; }\n"
                             "div.text span { position: absolute; white-space: pre; color: transparent;\n"
                             "  font-family: monospace; font-variant-ligatures: none; }\n");
}

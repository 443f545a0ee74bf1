#include "book/epubpagedocument.h"

#include "book/epublayout.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// XML has no place for control characters, and a word is one line.
QString wordText(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = u' ';
    }
    return text.simplified();
}

// Monospace fonts advance every letter by 0.6 em, East Asian wide letters
// by twice that: the one thing known about a reader's fonts.
constexpr double kAdvance = 0.6;

double columns(const QString &text)
{
    double count = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue;
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFF60) || c.isHighSurrogate();
        count += wide ? 2 : 1;
    }
    return count;
}

// The text is invisible; its size decides where a reader draws a selection
// or a search hit and where a word can be tapped, so it should cover the
// word. Its height follows the line (a word's own box is as high as its
// letters reach); the letter spacing stretches or narrows it to the word's
// width.
QString wordStyle(const BookWord &word, const QString &text)
{
    const QRect &box = word.box;
    const int size = std::max(1, int(std::lround(box.height() * 0.8)));
    const double letters = std::max(1.0, columns(text));
    const double spacing = (box.width() - letters * kAdvance * size) / letters;
    return EpubLayout::placedBoxStyle(box)
        + QStringLiteral(";font-size:%1px;line-height:%2px;letter-spacing:%3px")
              .arg(size)
              .arg(box.height())
              .arg(QString::number(spacing, 'f', 2));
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
    xml.writeDefaultNamespace(EpubLayout::Xhtml);
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeEmptyElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Page %1").arg(page.number));
    xml.writeEmptyElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("viewport"));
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
    if (page.words && !page.words->empty()) {
        xml.writeStartElement(QStringLiteral("div"));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("text"));
        bool first = true;
        for (const BookWord &word : *page.words) {
            const QString text = wordText(word.text);
            if (text.isEmpty())
                continue;
            // Words apart by a space, so that a search finds phrases and a
            // copied selection reads as text.
            if (!first)
                xml.writeCharacters(QStringLiteral(" "));
            first = false;
            xml.writeStartElement(QStringLiteral("span"));
            xml.writeAttribute(QStringLiteral("style"), wordStyle(word, text));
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
                             "div.text span { position: absolute; white-space: pre; color: transparent;\n"
                             "  font-family: monospace; font-variant-ligatures: none; }\n");
}

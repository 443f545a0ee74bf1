#include "book/kf8pagemarkup.h"

#include <algorithm>
#include <cmath>

namespace {

QByteArray escaped(const QString &text)
{
    QByteArray bytes;
    for (const char c : text.toUtf8()) {
        if (c == '&')
            bytes += "&amp;";
        else if (c == '<')
            bytes += "&lt;";
        else if (c == '>')
            bytes += "&gt;";
        else if (c == '"')
            bytes += "&quot;";
        else
            bytes += c;
    }
    return bytes;
}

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
// word: as high as the line, its letters spaced to the word's width.
QByteArray wordStyle(const QRect &box, const QString &text)
{
    const int size = std::max(1, int(std::lround(box.height() * 0.8)));
    const double letters = std::max(1.0, columns(text));
    const double spacing = (box.width() - letters * kAdvance * size) / letters;
    return QStringLiteral(
        "left:%1px;top:%2px;width:%3px;height:%4px;font-size:%5px;line-height:%4px;letter-spacing:%6px")
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(size)
        .arg(QString::number(spacing, 'f', 2))
        .toUtf8();
}

} // namespace

QByteArray kf8Base32(quint32 number, int width)
{
    QByteArray digits = QByteArray::number(number, 32).toUpper();
    return digits.rightJustified(width, '0');
}

Kf8PageMarkup kf8PageMarkup(const FixedLayoutPage &page, int number, const QByteArray &pictureLink)
{
    const QByteArray width = QByteArray::number(page.width);
    const QByteArray height = QByteArray::number(page.height);
    const QByteArray name = "Page " + QByteArray::number(number);
    Kf8PageMarkup markup;
    markup.skeleton = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta charset=\"utf-8\"/><title>"
        + name + "</title><meta name=\"viewport\" content=\"width=" + width + ", height=" + height
        + "\"/><link href=\"kindle:flow:0001?mime=text/css\" rel=\"stylesheet\" type=\"text/css\"/></head>"
          "<body style=\"width:"
        + width + "px;height:" + height + "px\" aid=\"" + kf8Base32(quint32(number - 1), 1) + "\">";
    markup.insertAt = markup.skeleton.size();
    markup.skeleton += "</body></html>";

    QByteArray &body = markup.fragment;
    body = "<img class=\"page\" src=\"" + pictureLink + "\" width=\"" + width + "\" height=\"" + height + "\" alt=\""
        + name + "\"/>";
    QByteArray words;
    for (const FixedLayoutWord &word : page.words) {
        const QString text = wordText(word.text);
        if (text.isEmpty())
            continue;
        // Words apart by a space, so that a search finds phrases and a
        // copied selection reads as text.
        if (!words.isEmpty())
            words += ' ';
        words += "<span style=\"" + wordStyle(word.box, text) + "\">" + escaped(text) + "</span>";
    }
    if (!words.isEmpty())
        body += "<div class=\"text\">" + words + "</div>";
    return markup;
}

QByteArray kf8PageStyleSheet()
{
    return QByteArrayLiteral("html, body { margin: 0; padding: 0; }\n"
                             "body { position: relative; overflow: hidden; }\n"
                             "img.page { position: absolute; left: 0; top: 0; }\n"
                             "div.text span { position: absolute; white-space: pre; color: transparent;\n"
                             "  font-family: monospace; font-variant-ligatures: none; }\n");
}

/*
 * Builds one fixed-layout page as XHTML in KF8's split form, plus the style sheet that all pages
 * share. kf8PageMarkup writes a skeleton whose body carries the page size and an aid, and records
 * where the body's content belongs. It then builds the fragment: the page picture, followed by the
 * page's words as spans. The style sheet places those spans absolutely over the picture and makes
 * their text transparent.
 */
#include "book/kf8pagemarkup.h"

#include "book/epublayout.h"

namespace {

QByteArray escaped(const QString &text)
{
    QByteArray bytes;
    // Works on UTF-8 bytes; a byte of a non-ASCII letter never equals one of the four ASCII
    // characters, so it passes through unchanged.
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

} // namespace

QByteArray kf8Base32(quint32 number, int width)
{
    // Qt writes base-32 digits as 0-9 and a-v, and toUpper turns them into A-V. rightJustified
    // pads but never cuts: 37 at width 4 gives 0015.
    QByteArray digits = QByteArray::number(number, 32).toUpper();
    return digits.rightJustified(width, '0');
}

Kf8PageMarkup kf8PageMarkup(const FixedLayoutPage &page, int number, const QByteArray &pictureLink)
{
    const QByteArray width = QByteArray::number(page.width);
    const QByteArray height = QByteArray::number(page.height);
    const QByteArray name = "Page " + QByteArray::number(number);
    Kf8PageMarkup markup;
    // The body's aid is number - 1 in base 32, so page 1 gets 0 and page 33 gets 10.
    markup.skeleton = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta charset=\"utf-8\"/><title>"
        + name + "</title><meta name=\"viewport\" content=\"width=" + width + ", height=" + height
        + "\"/><link href=\"kindle:flow:0001?mime=text/css\" rel=\"stylesheet\" type=\"text/css\"/></head>"
          "<body style=\"width:"
        + width + "px;height:" + height + "px\" aid=\"" + kf8Base32(quint32(number - 1), 1) + "\">";
    // Measured before the closing tags are appended, so the fragment goes right after the body's
    // start tag.
    markup.insertAt = markup.skeleton.size();
    markup.skeleton += "</body></html>";

    QByteArray &body = markup.fragment;
    body = "<img class=\"page\" src=\"" + pictureLink + "\" width=\"" + width + "\" height=\"" + height + "\" alt=\""
        + name + "\"/>";
    QByteArray words;
    for (const FixedLayoutWord &word : page.words) {
        const QString text = EpubLayout::placedWordText(word.text);
        if (text.isEmpty())
            continue;
        // Words apart by a space, so that a search finds phrases and a
        // copied selection reads as text.
        if (!words.isEmpty())
            words += ' ';
        words += "<span style=\"" + EpubLayout::placedWordStyle(word.box, text).toUtf8() + "\">" + escaped(text)
            + "</span>";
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

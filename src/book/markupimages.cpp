/*
 * Finds the image tags in markup bytes by scanning them by hand instead of parsing XML, so
 * malformed MOBI 6 text still gives up its pictures. For each "<", the tag name is read up to a
 * space, "=", ">" or "/". When isImageTag accepts the name, the attribute pairs are read up to
 * ">", and recindex and the source attribute are kept. Results come in tag order, each with the
 * offset of its "<".
 */
#include "book/markupimages.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool endsName(char c)
{
    return isSpace(c) || c == '=' || c == '>' || c == '/';
}

// Whole names are compared without regard to case, after any prefix, so "IMG" and "svg:image"
// match and "imagemap" does not.
bool isImageTag(QByteArrayView name)
{
    const QByteArray lower = name.toByteArray().toLower();
    return lower == "img" || lower == "image" || lower.endsWith(":image") || lower.endsWith(":img");
}

} // namespace

QList<MarkupImage> findMarkupImages(QByteArrayView markup)
{
    QList<MarkupImage> images;
    const qsizetype size = markup.size();
    for (qsizetype at = markup.indexOf('<'); at >= 0; at = markup.indexOf('<', at + 1)) {
        qsizetype cursor = at + 1;
        while (cursor < size && !endsName(markup[cursor]))
            ++cursor;
        if (!isImageTag(markup.sliced(at + 1, cursor - at - 1)))
            continue;
        MarkupImage image;
        image.position = at;
        // Attributes up to the tag's end: name, optionally "=" and a value
        // in quotes or without.
        while (cursor < size && markup[cursor] != '>') {
            while (cursor < size && (isSpace(markup[cursor]) || markup[cursor] == '/'))
                ++cursor;
            const qsizetype nameStart = cursor;
            while (cursor < size && !endsName(markup[cursor]))
                ++cursor;
            const QByteArray name = markup.sliced(nameStart, cursor - nameStart).toByteArray().toLower();
            while (cursor < size && isSpace(markup[cursor]))
                ++cursor;
            QByteArray value;
            if (cursor < size && markup[cursor] == '=') {
                ++cursor;
                while (cursor < size && isSpace(markup[cursor]))
                    ++cursor;
                if (cursor < size && (markup[cursor] == '"' || markup[cursor] == '\'')) {
                    const char quote = markup[cursor++];
                    const qsizetype valueEnd = markup.indexOf(quote, cursor);
                    const qsizetype end = valueEnd < 0 ? size : valueEnd;
                    value = markup.sliced(cursor, end - cursor).toByteArray();
                    // An unclosed quote takes the rest of the markup as the value and leaves
                    // cursor at size, which ends the loop; otherwise cursor steps past the closing
                    // quote.
                    cursor = qMin(size, end + 1);
                } else {
                    const qsizetype valueStart = cursor;
                    while (cursor < size && !isSpace(markup[cursor]) && markup[cursor] != '>')
                        ++cursor;
                    value = markup.sliced(valueStart, cursor - valueStart).toByteArray();
                }
            } else if (name.isEmpty() && cursor < size && markup[cursor] != '>') {
                ++cursor; // a stray character; never stand still
            }
            // When an attribute repeats, or several source attributes are given, the last one read
            // wins.
            if (name == "recindex")
                image.recordIndex = value;
            else if (name == "src" || name == "href" || name == "xlink:href")
                image.source = value;
        }
        // A tag with neither attribute is still listed, with empty recordIndex and source.
        images.append(image);
        // The next search starts just past the point where this tag's attributes stopped. If the
        // markup ended inside the tag, at becomes size - 1, so indexOf from size finds nothing and
        // the scan ends.
        at = qMin(cursor, size - 1);
    }
    return images;
}

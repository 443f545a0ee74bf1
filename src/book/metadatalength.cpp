/*
 * Cuts metadata text to MetadataCharacters code points, then backs off to a grapheme boundary.
 */
#include "book/metadatalength.h"

#include <QTextBoundaryFinder>

QString boundedMetadata(const QString &text)
{
    // Where the character after the allowed ones starts, in UTF-16 units.
    qsizetype end = 0;
    // A valid surrogate pair counts as one character but advances end by two units.
    for (qsizetype characters = 0; end < text.size() && characters < MetadataCharacters; ++characters)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    if (end == text.size())
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(end);
    // If end falls between a letter and its combining mark, the cut moves back to before the
    // letter.
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(graphemes.position(), 0));
}

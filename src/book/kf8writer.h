#pragma once

#include "book/fixedlayoutbook.h"

#include <QByteArray>
#include <QList>

// Writes an AZW3 book: a Palm database holding one KF8 part, laid out as a
// Kindle fixed-layout book (EXTH 122 fixed-layout, 126 original-resolution,
// and no comic book-type, so that the words stay live text). Each page is an
// XHTML document of its own showing its picture at the picture's size with
// the text layer as invisible words over it (kf8pagemarkup.h); the outline
// becomes the NCX index Kindles show as contents.
class Kf8Writer {
public:
    // Pages in reading order; the markup is made now, the picture kept.
    void addPage(const FixedLayoutPage &page);
    int pageCount() const { return int(m_pictures.size()); }
    // The whole book file. Raises BookFault when the book would not fit the
    // format (records or offsets past its limits).
    QByteArray book(const FixedLayoutMetadata &metadata) const;

private:
    struct Piece {
        qsizetype skeletonStart = 0;
        qsizetype skeletonLength = 0;
        qsizetype insertAt = 0; // in the text, as the fragment index gives it
        qsizetype fragmentLength = 0;
    };

    QByteArray m_text; // flow 0: each page's skeleton, then its fragment
    QList<Piece> m_pieces;
    QList<QByteArray> m_pictures;
    int m_width = 0; // the largest page, for original-resolution
    int m_height = 0;
};

#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// One picture a book holds, described from its own bytes.
struct BookImage {
    QByteArray format; // "jpeg", "png", "gif" or "bmp"
    QSize size; // in pixels
    qsizetype bytes = 0;
    // SHA-1 of the picture's bytes in hex: equal pictures have equal digests,
    // so a page shown twice or two pages swapped show up in a comparison.
    QByteArray digest;
    // Where the book keeps it, for messages: "record 12" or a path inside
    // the EPUB.
    QString source;
    // A MOBI or AZW3 book's record that holds it, and the number its text
    // names it by (recindex, kindle:embed); -1 in an EPUB.
    qint64 record = -1;
    qint64 resource = -1;
};

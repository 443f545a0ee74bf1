#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The image tags of a book's markup (HTML or XHTML held as bytes), in the
// order they appear: <img> and SVG <image>, with the attributes that name
// the picture. The markup need not be well-formed: MOBI 6 text is not XML.
struct MarkupImage {
    qsizetype position = 0; // of the tag's "<"
    QByteArray recordIndex; // MOBI 6 recindex
    QByteArray source; // src, href or xlink:href
};

QList<MarkupImage> findMarkupImages(QByteArrayView markup);

#pragma once

#include "book/bookformat.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Puts the page pictures the program encoded into a finished MOBI or AZW3
// book, in place of the pictures calibre stored for those pages.
//
// calibre's PDF input copies JPEG pictures out of the PDF almost for free but
// rewrites every other picture as a full-colour PNG at its slowest
// compression, several times the work of the whole rest of the run. So the
// PDF carries each page as a JPEG, and the book then gets the page as it was
// encoded for it: a PNG or GIF of a few grey levels, a fraction of the JPEG's
// size.
//
// pictures holds one picture file per page, in reading order. Each replaces
// the record the book's text shows as that page, in every part of a joint
// MOBI file (both parts show the same records). Nothing is changed unless
// every page matches: the book shows as many pictures as there are pages,
// each of the same pixel size as its replacement, no record is shown as two
// different pages or is also the cover, and a MOBI file gets no PNG (its
// MOBI 6 part is read by Kindles that show only JPEG and GIF). A KF8 part's
// text, which names each picture's type, then names the new one. The file
// is replaced whole, never left half-written.
//
// Empty when done, otherwise why the book was left as it was.
QString replacePagePictures(const QString &bookPath, BookFormat format, const QList<QByteArray> &pictures);

#pragma once

#include "book/bookformat.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the run changes in a MOBI or AZW3 book that calibre made, all in one
// rewrite of the file after calibre has ended.
//
// The page pictures: calibre's PDF input copies JPEG pictures out of the
// PDF almost for free but rewrites every other picture as a full-colour PNG
// at its slowest compression, several times the work of the whole rest of
// the run. So the PDF carries each page as a JPEG, and the book then gets
// the page as it was encoded for it: a PNG or GIF of a few grey levels, a
// fraction of the JPEG's size.
//
// What calibre makes up: its writers always fill in the author ("Unknown"
// when none was given), the publication date (else the moment of
// conversion) and the language (English when the book's is undetermined and
// its input a PDF). Where the document gives none, the book should say
// nothing rather than something the document does not.
struct CalibreBookChanges {
    // One picture file per page, in reading order; empty keeps calibre's
    // pictures. Each replaces the record the book's text shows as that page,
    // in every part of a joint MOBI file (both parts show the same records).
    // They are put in only when every page matches: the book shows as many
    // pictures as there are pages, each of the same pixel size as its
    // replacement, no record is shown as two different pages or is also the
    // cover, and a MOBI file gets no PNG (its MOBI 6 part is read by Kindles
    // that show only JPEG and GIF). A KF8 part's text, which names each
    // picture's type, then names the new one.
    QList<QByteArray> pictures;
    // Take calibre's entries out of every header (record 0 and a joint
    // file's KF8 header): the document gives no date, no author, no language
    // (or "und"). Either all of them go or, when a header is not laid out as
    // expected, none.
    bool removeDate = false;
    bool removeAuthor = false;
    bool removeLanguage = false;
};

// The file is replaced whole, never left half-written. Empty when every
// change was made, otherwise why some were not, one reason after another
// ("; "); whatever could be done still is.
QString finishCalibreBook(const QString &bookPath, BookFormat format, const CalibreBookChanges &changes);

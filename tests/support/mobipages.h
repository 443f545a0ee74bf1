#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// What a MOBI file (a Palm database of type "BOOKMOBI") carries in the way of
// pictures: every record that starts as a JPEG, GIF, PNG or BMP image, in
// record order, with its pixel size. Calibre stores each page picture of a
// converted PDF as one such record; a cover adds one more (and a thumbnail).
namespace MobiPages {

struct MobiImage {
    QByteArray format; // "jpeg", "gif", "png" or "bmp"
    QSize size; // invalid when the header could not be read
    qsizetype bytes = 0;
};

struct MobiBook {
    QByteArray typeCreator; // "BOOKMOBI" for a MOBI book
    int recordCount = 0;
    QList<MobiImage> images;

    bool isMobiBook() const { return typeCreator == "BOOKMOBI"; }
};

// Empty book (typeCreator empty) when the file cannot be read or is not a
// Palm database.
MobiBook readMobiBook(const QString &path);

// Images of at least minSide pixels on their shorter side: the page pictures,
// without small thumbnails.
int countPageImages(const MobiBook &book, int minSide = 200);

} // namespace MobiPages

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A PDF whose pages are one grey picture each, as tiff2pdf makes them from
// scanned pages, with an outline (bookmarks) when given: input for calibre
// in tests. Each page carries its number as a row of bars inside a frame,
// so pages of one size still differ.
namespace ImagePdf {

struct Page {
    int width = 400; // pixels, shown at 150 dpi
    int height = 560;
};

struct OutlineItem {
    QString title;
    int page = 0; // 0-based
    int level = 0; // 0 for top-level; one deeper than the item before at most
};

QByteArray imagePdf(const QList<Page> &pages, const QList<OutlineItem> &outline = {});

// The same picture as page pageNumber (0-based) of imagePdf(), as a 24-bit
// BMP file, e.g. to give calibre as a cover.
QByteArray pageBmp(const Page &page, int pageNumber);

} // namespace ImagePdf

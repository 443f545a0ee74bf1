#pragma once

#include "book/bookimage.h"
#include "book/bookword.h"
#include "book/epubpackage.h"
#include "book/ziparchive.h"

#include <QHash>
#include <QList>
#include <QString>

// The pictures an EPUB's spine documents show, in reading order (<img src>
// and SVG <image href> of each XHTML document in spine order), and where
// each document and each element id falls among them, for tying table of
// contents targets to pages.
struct EpubPages {
    QList<BookImage> pages;
    // The words each document places over its first picture, one list per
    // entry of pages.
    QList<QList<BookWord>> pageText;
    QHash<QString, int> documentStarts; // path -> pages shown before it
    QHash<QString, int> anchors; // path + "#" + id -> pages shown before it

    // The first page at or after the target; -1 when the target is not in
    // the spine or no page follows it. An unknown id counts as the start of
    // its document, as readers treat it.
    int pageAt(const QString &path, const QString &fragment) const;
};

// Raises BookFault for a spine document that is missing or not well-formed,
// and for a picture shown that is missing, outside the book, or not a JPEG,
// PNG, GIF or BMP image. In a book that is not laid out page by page, a
// first document that shows the cover picture and nothing else is a title
// page: its picture is not a page.
EpubPages readEpubPages(const ZipArchive &archive, const EpubPackage &package);

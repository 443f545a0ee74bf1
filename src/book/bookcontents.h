#pragma once

#include "book/bookimage.h"
#include "book/tocentry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a finished book shows a reader, as far as the program checks it.
struct BookContents {
    bool readable = false;
    // One line saying why the book could not be read; empty when it could.
    QString problem;

    QString title;
    QStringList authors;

    // The pictures the book's text shows, in reading order, one entry per
    // place shown (a picture shown twice is listed twice). Pictures a book
    // holds without showing them (a MOBI's cover and thumbnail records) are
    // not pages, nor is the cover on an EPUB's title page (a first document
    // showing the cover picture alone).
    QList<BookImage> pages;
    // The picture the book names as its cover, when it names one.
    std::optional<BookImage> cover;

    QList<TocEntry> toc;
};

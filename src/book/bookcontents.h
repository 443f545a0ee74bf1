#pragma once

#include "book/bookimage.h"
#include "book/bookword.h"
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
    QString language; // as the book declares it; empty when it does not

    // The pictures the book's text shows, in reading order, one entry per
    // place shown (a picture shown twice is listed twice). Pictures a book
    // holds without showing them (a MOBI's cover and thumbnail records) are
    // not pages, nor is the cover on an EPUB's title page (a first document
    // showing the cover picture alone).
    QList<BookImage> pages;
    // The text each page lays over its picture (the words an EPUB's or a
    // KF8 part's page document places on the page), one list per entry of
    // pages, in reading order (an empty list for a page without text);
    // empty for MOBI 6 books.
    QList<QList<BookWord>> pageText;
    // The picture the book names as its cover, when it names one.
    std::optional<BookImage> cover;

    QList<TocEntry> toc;
};

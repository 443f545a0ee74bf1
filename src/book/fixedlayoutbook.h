#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

// A fixed-layout book as its writers take it: pages that are each one
// picture with the words of its text layer placed over it, the outline and
// what the book says about itself.

// One word over a page picture, in the picture's pixels: left and width of
// the word itself, top and height of the line it stands in (which give the
// text its size; a word's own box is only as high as its letters reach).
struct FixedLayoutWord {
    QString text;
    QRect box;
};

struct FixedLayoutPage {
    int width = 0;
    int height = 0;
    QByteArray picture; // a JPEG, PNG or GIF file
    QList<FixedLayoutWord> words; // in reading order
};

struct FixedLayoutOutlineEntry {
    QString title;
    int level = 0; // 0 for the top level
    int page = 0; // index of the page it leads to, from 0
};

struct FixedLayoutMetadata {
    QString title; // never empty
    QString author; // empty when the document names none
    QString language; // BCP 47, "und" when unknown
    QString date; // empty unless the document gives one
    bool rightToLeft = false; // pages turn from right to left
    QList<FixedLayoutOutlineEntry> outline; // in reading order
    QByteArray cover; // a JPEG of the first page; empty: the first page's picture
};

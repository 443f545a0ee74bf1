#pragma once

#include "book/bookword.h"

#include <QByteArray>
#include <QList>
#include <QSize>

// One page as the book writers take it: its picture, compressed already,
// and the text its text layer places over the picture.
struct BookPage {
    enum class Format { Jpeg, Png, Gif };

    Format format = Format::Jpeg;
    QByteArray picture; // the picture file's own bytes
    QSize size; // the picture's size in pixels
    // In reading order. Each box runs across the word and over the rows of
    // its line, so that the text drawn there has the line's size: a word's
    // own letters reach only as high as they do.
    QList<BookWord> words;
};

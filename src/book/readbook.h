#pragma once

#include "book/bookcontents.h"
#include "book/bookformat.h"

#include <QString>

// Books the program writes stay far below this; reading a larger file
// whole would only risk the memory.
inline constexpr qint64 LargestBook = qint64(1) << 30;

// Reads a finished book back: its title and authors, the page pictures in
// reading order, its cover and its table of contents. Never throws and
// never reads outside the file: a book that cannot be read, whatever is
// wrong with it, comes back with readable false and the reason in problem.
BookContents readBook(const QString &path, BookFormat format);

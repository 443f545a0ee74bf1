#pragma once

#include "book/bookformat.h"

#include <QString>

// Reads the finished book back and counts its page images: empty when it
// holds one per source page, otherwise why the book is not good enough.
QString checkBookPages(const QString &bookPath, BookFormat format, int expectedPages);

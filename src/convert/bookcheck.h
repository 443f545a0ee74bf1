#pragma once

#include "book/bookformat.h"

#include <QString>

// Reads the finished book back and counts its page images: empty when it
// holds expectedPages of them (one per source page, two for a two-page scan
// that was split), otherwise why the book is not good enough.
QString checkBookPages(const QString &bookPath, BookFormat format, int expectedPages);

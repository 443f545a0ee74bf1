#pragma once

#include "book/bookformat.h"
#include "platform/result.h"

#include <QString>

// Reads the finished book back and counts its page images: done when it holds
// expectedPages of them (one per source page, two for a two-page scan that
// was split), otherwise why the book is not good enough.
Result<> checkBookPages(const QString &bookPath, BookFormat format, int expectedPages);

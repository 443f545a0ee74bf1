#pragma once

#include "book/bookcontents.h"

#include <QByteArray>

// Reads an EPUB's bytes: container, package document, the pictures of the
// spine's documents and the table of contents (the navigation document of
// an EPUB 3, the NCX of an EPUB 2, whichever there is when the preferred
// one is missing). Raises BookFault when the book cannot be read.
BookContents readEpubBook(const QByteArray &file);

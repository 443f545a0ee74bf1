#pragma once

#include <QString>

// calibre takes the book's title and authors on its command line, where one
// argument may not exceed 128 KiB (Linux) and the whole line 32,767
// characters (Windows): a longer title would cost the book. No reader shows
// more than a few hundred characters of either, so the AZW3 the program
// writes itself keeps the same length in its header.
constexpr qsizetype MetadataCharacters = 1000;

// The text cut to MetadataCharacters characters, where a character ends: a
// surrogate pair or a letter with its combining marks stays whole, even if
// that leaves a character fewer.
QString boundedMetadata(const QString &text);

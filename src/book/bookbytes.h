#pragma once

#include <QByteArrayView>
#include <QString>

// Bounds-checked reads from a book's bytes. Every offset a book file states
// passes through these, so a lying offset raises BookFault naming what was
// being read instead of reading outside the data.
namespace BookBytes {

// An unsigned big-endian number of width bytes (1 to 4) at the offset.
quint32 bigEndian(QByteArrayView data, qsizetype at, int width, const QString &what);

// length bytes from the offset.
QByteArrayView slice(QByteArrayView data, qsizetype at, qsizetype length, const QString &what);

// True when length bytes from the offset lie inside the data.
bool fits(QByteArrayView data, qsizetype at, qsizetype length);

} // namespace BookBytes

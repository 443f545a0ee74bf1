#pragma once

#include <QByteArray>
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

// Writes an unsigned big-endian number of four bytes at the offset, which
// the caller has checked lies inside the data.
void setBigEndian(QByteArray &data, qsizetype at, quint32 value);

// True when length bytes from the offset lie inside the data.
bool fits(QByteArrayView data, qsizetype at, qsizetype length);

} // namespace BookBytes

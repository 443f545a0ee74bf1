/*
 * Provides bounds-checked reads and writes of big-endian numbers in a book's bytes; a read that
 * falls outside the data raises BookFault.
 */
#include "book/bookbytes.h"

#include "book/bookfault.h"

namespace BookBytes {

bool fits(QByteArrayView data, qsizetype at, qsizetype length)
{
    // The check is written as size minus offset, not offset plus length, so a huge length cannot
    // overflow. For example, with 10 bytes, at 8 and length 3 fail because 3 > 2.
    return at >= 0 && length >= 0 && at <= data.size() && length <= data.size() - at;
}

QByteArrayView slice(QByteArrayView data, qsizetype at, qsizetype length, const QString &what)
{
    if (!fits(data, at, length))
        throw BookFault(QStringLiteral("%1 lies outside its data (%2 bytes at %3 of %4)")
                            .arg(what)
                            .arg(length)
                            .arg(at)
                            .arg(data.size()));
    return data.sliced(at, length);
}

quint32 bigEndian(QByteArrayView data, qsizetype at, int width, const QString &what)
{
    const QByteArrayView bytes = slice(data, at, width, what);
    quint32 value = 0;
    // The first byte ends up highest: bytes 01 02 read as 0x0102.
    for (const char byte : bytes)
        value = (value << 8) | uchar(byte);
    return value;
}

void setBigEndian(QByteArray &data, qsizetype at, quint32 value)
{
    Q_ASSERT(fits(data, at, 4));
    // The lowest byte goes into the last of the four positions, then the value shifts down to the
    // next byte.
    for (int byte = 3; byte >= 0; --byte, value >>= 8)
        data[at + byte] = char(value & 0xFF);
}

} // namespace BookBytes

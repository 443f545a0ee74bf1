#include "book/mobitext.h"

#include "book/bookfault.h"
#include "book/palmdoc.h"

namespace {

constexpr quint32 Uncompressed = 1;
constexpr quint32 PalmDoc = 2;
constexpr quint32 HuffCdic = 17480;

// The size of a trailing entry, stored as a variable-width number that ends
// at the entry's last byte and is read backwards from there.
qsizetype backwardSize(QByteArrayView record, qsizetype end)
{
    qsizetype value = 0;
    for (int shift = 0; shift < 28 && end > 0; shift += 7) {
        const uchar byte = uchar(record[--end]);
        value |= qsizetype(byte & 0x7F) << shift;
        if (byte & 0x80)
            break;
    }
    return value;
}

// The text of a record without the entries the flags say follow it: one
// sized entry per flag bit above the lowest, then, for the lowest, the
// multibyte-character overlap whose size is in its last byte's low bits.
QByteArrayView withoutTrailingEntries(QByteArrayView record, quint32 flags, qint64 recordNumber)
{
    qsizetype trailing = 0;
    for (quint32 bits = flags >> 1; bits; bits >>= 1) {
        if (bits & 1)
            trailing += backwardSize(record, record.size() - trailing);
        if (trailing > record.size())
            throw BookFault(
                QStringLiteral("the trailing entries of text record %1 are longer than it").arg(recordNumber));
    }
    if (flags & 1) {
        if (trailing >= record.size())
            throw BookFault(
                QStringLiteral("the trailing entries of text record %1 are longer than it").arg(recordNumber));
        trailing += (uchar(record[record.size() - trailing - 1]) & 0x3) + 1;
        if (trailing > record.size())
            throw BookFault(
                QStringLiteral("the trailing entries of text record %1 are longer than it").arg(recordNumber));
    }
    return record.first(record.size() - trailing);
}

} // namespace

QByteArray readMobiText(const PalmDatabase &database, qint64 partStart, const MobiHeader &header)
{
    if (header.encryption != 0)
        throw BookFault(QStringLiteral("the book is encrypted (DRM scheme %1)").arg(header.encryption));
    if (header.compression == HuffCdic)
        throw BookFault(QStringLiteral("the text is HUFF/CDIC compressed, which this reader does not decode"));
    if (header.compression != Uncompressed && header.compression != PalmDoc)
        throw BookFault(QStringLiteral("the text uses an unknown compression (%1)").arg(header.compression));

    if (partStart + qint64(header.textRecordCount) >= database.recordCount())
        throw BookFault(
            QStringLiteral("the header claims %1 text records, more than the book holds").arg(header.textRecordCount));
    QByteArray text;
    for (quint32 i = 1; i <= header.textRecordCount && text.size() < qsizetype(header.textLength); ++i) {
        const qint64 number = partStart + i;
        const QByteArrayView record = withoutTrailingEntries(database.record(number), header.extraFlags, number);
        text += header.compression == PalmDoc ? decompressPalmDoc(record) : record.toByteArray();
    }
    if (text.size() < qsizetype(header.textLength))
        throw BookFault(QStringLiteral("the text records hold %1 bytes of text, the header promises %2")
                            .arg(text.size())
                            .arg(header.textLength));
    text.truncate(header.textLength);
    return text;
}

QHash<qint64, QByteArray> rewriteMobiText(
    const PalmDatabase &database, qint64 partStart, const MobiHeader &header, const QByteArray &text)
{
    const QByteArray old = readMobiText(database, partStart, header);
    if (text.size() != old.size())
        throw BookFault(QStringLiteral("a new text of %1 bytes for one of %2").arg(text.size()).arg(old.size()));
    QHash<qint64, QByteArray> records;
    qsizetype at = 0;
    for (quint32 i = 1; i <= header.textRecordCount && at < old.size(); ++i) {
        const qint64 number = partStart + i;
        const QByteArrayView record = database.record(number);
        const QByteArrayView body = withoutTrailingEntries(record, header.extraFlags, number);
        QByteArray held = header.compression == PalmDoc ? decompressPalmDoc(body) : body.toByteArray();
        // The last record may hold bytes past the text's length; they stay.
        const qsizetype length = qMin(held.size(), old.size() - at);
        if (QByteArrayView(text).sliced(at, length) != QByteArrayView(old).sliced(at, length)) {
            held.replace(0, length, text.sliced(at, length));
            records.insert(number,
                (header.compression == PalmDoc ? compressPalmDoc(held) : held)
                    + record.sliced(body.size()).toByteArray());
        }
        at += length;
    }
    return records;
}

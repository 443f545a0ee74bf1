/*
 * Reads a Mobipocket index from a Palm database. The constructor checks the header record's "INDX"
 * tag, reads its TAGX table into tag definitions and collects the string records after the entry
 * records. It then passes each entry record to readEntries. In each entry, control bytes after the
 * key say, through each tag's mask, which tags it carries and how many variable-width numbers each
 * holds. string() resolves an offset against the collected string records.
 */
#include "book/mobiindex.h"

#include "book/bookbytes.h"
#include "book/bookfault.h"

#include <bit>

namespace {

// A variable-width number as indexes store them: seven bits a byte, most
// significant first, the last byte marked by its high bit.
quint32 forwardNumber(QByteArrayView data, qsizetype &at, const QString &what)
{
    // Five bytes give at most 35 bits, held in 64 so that a value past 32 bits is caught. For
    // example, 0x01 0x82 gives (1 << 7) | 2 = 130.
    quint64 value = 0;
    for (int i = 0; i < 5; ++i) {
        const uchar byte = uchar(BookBytes::bigEndian(data, at++, 1, what));
        value = (value << 7) | (byte & 0x7F);
        if (byte & 0x80) {
            // Both a value over 32 bits and a sixth byte with no end mark fall through to the
            // fault.
            if (value > 0xFFFFFFFFu)
                break;
            return quint32(value);
        }
    }
    throw BookFault(QStringLiteral("%1 holds a number that does not end").arg(what));
}

QByteArrayView indexRecord(const PalmDatabase &database, qint64 number)
{
    const QByteArrayView record = database.record(number);
    if (!record.startsWith("INDX"))
        throw BookFault(QStringLiteral("record %1 should be an index record and is not").arg(number));
    return record;
}

} // namespace

// An absent tag yields an empty list, so any position gives the fallback.
quint32 MobiIndex::Entry::value(int tag, int position, quint32 fallback) const
{
    const QList<quint32> values = tags.value(tag);
    return position < values.size() ? values[position] : fallback;
}

MobiIndex::MobiIndex(const PalmDatabase &database, qint64 headerRecord)
{
    const QByteArrayView header = indexRecord(database, headerRecord);
    const QString what = QStringLiteral("index header in record %1").arg(headerRecord);
    // In the header, offset 4 holds its length, 24 the number of entry records and 52 the number
    // of string records.
    const qsizetype headerLength = BookBytes::bigEndian(header, 4, 4, what);
    const qint64 recordCount = BookBytes::bigEndian(header, 24, 4, what);
    const qint64 stringRecordCount = BookBytes::bigEndian(header, 52, 4, what);

    // The tag table follows the header.
    if (BookBytes::slice(header, headerLength, 4, what) != "TAGX")
        throw BookFault(QStringLiteral("the index in record %1 has no tag table").arg(headerRecord));
    const qsizetype tableLength = BookBytes::bigEndian(header, headerLength + 4, 4, what);
    const QByteArrayView table = BookBytes::slice(header, headerLength, tableLength, what);
    // TAGX holds the control byte count at offset 8, then four-byte definitions from 12: tag,
    // values per entry, mask and an end-of-control-byte flag.
    m_controlByteCount = BookBytes::bigEndian(table, 8, 4, what);
    if (m_controlByteCount < 1 || m_controlByteCount > 16)
        throw BookFault(
            QStringLiteral("the index in record %1 has %2 control bytes").arg(headerRecord).arg(m_controlByteCount));
    for (qsizetype at = 12; at + 4 <= table.size(); at += 4) {
        m_tagTable.append({ uchar(table[at]), uchar(table[at + 1]), uchar(table[at + 2]), uchar(table[at + 3]) == 1 });
    }

    // The string records must exist even when no entry uses them.
    for (qint64 i = 0; i < stringRecordCount; ++i)
        m_strings.append(database.record(headerRecord + recordCount + 1 + i));
    for (qint64 i = 1; i <= recordCount; ++i)
        readEntries(indexRecord(database, headerRecord + i), headerRecord + i);
}

void MobiIndex::readEntries(QByteArrayView record, qint64 recordNumber)
{
    const QString what = QStringLiteral("index record %1").arg(recordNumber);
    // Offset 20 gives the place of the IDXT table of two-byte entry starts, and 24 gives the entry
    // count.
    const qsizetype positions = BookBytes::bigEndian(record, 20, 4, what);
    const qsizetype count = BookBytes::bigEndian(record, 24, 4, what);
    if (BookBytes::slice(record, positions, 4, what) != "IDXT")
        throw BookFault(QStringLiteral("index record %1 has no entry positions").arg(recordNumber));
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype start = BookBytes::bigEndian(record, positions + 4 + 2 * i, 2, what);
        // The last entry ends where the positions begin.
        const qsizetype end = i + 1 < count ? BookBytes::bigEndian(record, positions + 6 + 2 * i, 2, what) : positions;
        if (end < start || end > positions)
            throw BookFault(
                QStringLiteral("entry %1 of index record %2 runs outside its place").arg(i).arg(recordNumber));
        const QByteArrayView data = record.sliced(start, end - start);

        Entry entry;
        // An entry starts with a one-byte key length, then the key and the control bytes.
        const qsizetype keyLength = BookBytes::bigEndian(data, 0, 1, what);
        entry.key = BookBytes::slice(data, 1, keyLength, what).toByteArray();
        qsizetype at = 1 + keyLength;
        QByteArrayView control = BookBytes::slice(data, at, m_controlByteCount, what);
        at += m_controlByteCount;

        // Which tags the entry has and how many values each: the control
        // bits under the tag's mask give the count, or say that a byte
        // length follows when all of a multi-bit mask is set.
        struct Present {
            TagDefinition definition;
            qsizetype valueCount = 0;
            qsizetype byteLength = -1;
        };
        QList<Present> present;
        for (const TagDefinition &definition : m_tagTable) {
            if (definition.endsControlByte) {
                // qMin keeps a definition list with more end flags than control bytes from slicing
                // past an empty view.
                control = control.sliced(qMin<qsizetype>(1, control.size()));
                continue;
            }
            if (control.isEmpty() || definition.mask == 0)
                continue;
            const int bits = uchar(control[0]) & definition.mask;
            if (bits == 0)
                continue;
            Present tag { definition };
            // With mask 0x03 and bits 0x03, a byte length follows. With mask 0x0C and bits 0x04,
            // the count is 0x04 >> 2 = 1. A single-bit mask always gives a count of 1.
            if (bits == definition.mask && std::popcount(unsigned(definition.mask)) > 1)
                tag.byteLength = forwardNumber(data, at, what);
            else
                tag.valueCount = bits >> std::countr_zero(unsigned(definition.mask));
            present.append(tag);
        }
        // All byte lengths come before any value in the data, so the values are read in a second
        // pass, in table order.
        for (const Present &tag : present) {
            QList<quint32> &values = entry.tags[tag.definition.tag];
            if (tag.byteLength >= 0) {
                const qsizetype end = at + tag.byteLength;
                if (end > data.size())
                    throw BookFault(
                        QStringLiteral("entry %1 of index record %2 runs past its end").arg(i).arg(recordNumber));
                while (at < end)
                    values.append(forwardNumber(data, at, what));
            } else {
                // The count is multiplied by values per entry. For example, one occurrence of a
                // two-valued tag reads two numbers.
                for (qsizetype v = 0; v < tag.valueCount * tag.definition.valuesPerEntry; ++v)
                    values.append(forwardNumber(data, at, what));
            }
        }
        m_entries.append(entry);
    }
}

QByteArray MobiIndex::string(quint32 offset) const
{
    // Offset 0x00010020 names string record 1 at byte 32, where a variable-width length comes
    // before the bytes.
    const qsizetype record = offset >> 16;
    qsizetype at = offset & 0xFFFF;
    if (record >= m_strings.size())
        throw BookFault(QStringLiteral("an index entry names string %1, past the index's strings").arg(offset));
    const QString what = QStringLiteral("index string %1").arg(offset);
    const qsizetype length = forwardNumber(m_strings[record], at, what);
    return BookBytes::slice(m_strings[record], at, length, what).toByteArray();
}

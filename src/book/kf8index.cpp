#include "book/kf8index.h"

#include <bit>

namespace {

constexpr int HeaderLength = 192;
constexpr quint32 Utf8 = 65001;
// A Palm database record holds at most 64 KiB; Kindles want a margin below
// that (kindlegen keeps about 1 KiB).
constexpr qsizetype RecordLimit = 0x10000 - HeaderLength - 1048;
constexpr qsizetype StringRecordLimit = 0x10000 - 1024;

void appendNumber(QByteArray &bytes, quint32 value, int width = 4)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

void alignToFour(QByteArray &bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
}

// One entry's bytes: its key with the length before it, the control byte
// saying how many values of each tag follow, then the values.
QByteArray entryBytes(const Kf8IndexWriter::Entry &entry, const QList<Kf8IndexWriter::Tag> &tags)
{
    QByteArray bytes;
    bytes.append(char(entry.key.size()));
    bytes.append(entry.key);
    quint8 control = 0;
    QByteArray values;
    for (const Kf8IndexWriter::Tag &tag : tags) {
        for (const auto &[number, list] : entry.values) {
            if (number != tag.tag)
                continue;
            const int count = int(list.size()) / tag.valuesPerEntry;
            control |= quint8((count << std::countr_zero(unsigned(tag.mask))) & tag.mask);
            for (const quint32 value : list)
                values.append(forwardVarint(value));
        }
    }
    bytes.append(char(control));
    bytes.append(values);
    return bytes;
}

// The fixed part of an entry record: "INDX", its header length, type 1 (a
// record of entries), where its IDXT table is and how many entries it has.
QByteArray entryRecord(const QByteArray &entries, const QList<quint16> &offsets)
{
    QByteArray block = entries;
    alignToFour(block);
    QByteArray record("INDX");
    appendNumber(record, HeaderLength);
    appendNumber(record, 0);
    appendNumber(record, 1);
    appendNumber(record, 0);
    appendNumber(record, quint32(HeaderLength + block.size()));
    appendNumber(record, quint32(offsets.size()));
    record.append(8, char(0xFF));
    record.append(156, '\0');
    record.append(block);
    record.append("IDXT");
    for (const quint16 offset : offsets)
        appendNumber(record, offset, 2);
    alignToFour(record);
    return record;
}

} // namespace

QByteArray forwardVarint(quint32 value)
{
    QByteArray bytes;
    do {
        bytes.prepend(char(value & 0x7F));
        value >>= 7;
    } while (value != 0);
    bytes[bytes.size() - 1] = char(bytes.back() | 0x80);
    return bytes;
}

Kf8IndexWriter::Kf8IndexWriter(QList<Tag> tags)
    : m_tags(std::move(tags))
{
}

quint32 Kf8IndexWriter::addString(const QByteArray &utf8)
{
    // Readers show no more of a label; a cut in the middle of a letter
    // would leave it invalid UTF-8.
    QByteArray text = utf8.left(500);
    while (!text.isEmpty() && text.size() < utf8.size() && (quint8(utf8[text.size()]) & 0xC0) == 0x80)
        text.chop(1);
    const QByteArray bytes = forwardVarint(quint32(text.size())) + text;
    if (m_strings.isEmpty() || m_strings.last().size() + bytes.size() > StringRecordLimit)
        m_strings.append(QByteArray());
    const quint32 offset = quint32((m_strings.size() - 1) * 0x10000 + m_strings.last().size());
    m_strings.last().append(bytes);
    return offset;
}

void Kf8IndexWriter::addEntry(Entry entry)
{
    m_entries.append(std::move(entry));
}

QList<QByteArray> Kf8IndexWriter::records() const
{
    // Entries fill records in order; each record's last key and count go
    // into the header's table, which readers use to find an entry's record.
    QList<QByteArray> records;
    QList<QPair<QByteArray, quint16>> lasts;
    QByteArray block;
    QList<quint16> offsets;
    QByteArray lastKey;
    for (const Entry &entry : m_entries) {
        const QByteArray bytes = entryBytes(entry, m_tags);
        if (!offsets.isEmpty() && block.size() + 2 * (offsets.size() + 1) + bytes.size() + 4 > RecordLimit) {
            records.append(entryRecord(block, offsets));
            lasts.append({ lastKey, quint16(offsets.size()) });
            block.clear();
            offsets.clear();
        }
        offsets.append(quint16(HeaderLength + block.size()));
        block.append(bytes);
        lastKey = entry.key;
    }
    if (!offsets.isEmpty()) {
        records.append(entryRecord(block, offsets));
        lasts.append({ lastKey, quint16(offsets.size()) });
    }

    QByteArray tagx("TAGX");
    appendNumber(tagx, quint32(12 + 4 * (m_tags.size() + 1)));
    appendNumber(tagx, 1); // one control byte an entry
    for (const Tag &tag : m_tags) {
        tagx.append(char(tag.tag));
        tagx.append(char(tag.valuesPerEntry));
        tagx.append(char(tag.mask));
        tagx.append('\0');
    }
    tagx.append(QByteArray("\0\0\0\1", 4)); // the end of the control byte's tags

    QByteArray geometry;
    QByteArray idxt("IDXT");
    for (const auto &[key, count] : lasts) {
        appendNumber(idxt, quint32(HeaderLength + tagx.size() + geometry.size()), 2);
        geometry.append(char(key.size()));
        geometry.append(key);
        appendNumber(geometry, count, 2);
    }
    alignToFour(geometry);
    alignToFour(idxt);

    QByteArray header("INDX");
    appendNumber(header, HeaderLength);
    header.append(8, '\0');
    appendNumber(header, 2); // type, as kindlegen writes it
    appendNumber(header, quint32(HeaderLength + tagx.size() + geometry.size()));
    appendNumber(header, quint32(records.size()));
    appendNumber(header, Utf8);
    appendNumber(header, 0xFFFFFFFF); // no language
    appendNumber(header, quint32(m_entries.size()));
    header.append(12, '\0'); // no ORDT or LIGT tables
    appendNumber(header, quint32(m_strings.size()));
    header.append(124, '\0');
    appendNumber(header, HeaderLength); // the TAGX table follows the header
    header.append(8, '\0');
    header.append(tagx);
    header.append(geometry);
    header.append(idxt);

    QList<QByteArray> all { header };
    all += records;
    for (QByteArray strings : m_strings) {
        alignToFour(strings);
        all.append(strings);
    }
    return all;
}

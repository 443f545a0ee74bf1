/*
 * Parses and rewrites record 0 of a Mobipocket book. readMobiHeader checks the "MOBI" tag at byte
 * 16 and bounds the header by its stated length. It reads fields at fixed offsets (any past the
 * header's end take a default), then the EXTH entries that follow the header. MobiHeader then
 * looks up those entries and decodes text by the code page it read. withoutExthEntries rebuilds
 * the record with chosen entries dropped, moving the full name up behind the shorter block and
 * correcting its offset.
 */
#include "book/mobiheader.h"

#include "book/bookbytes.h"
#include "book/bookfault.h"

#include <QStringDecoder>

namespace {

// The PalmDOC header fills bytes 0 to 15, and the MOBI header starts after it.
constexpr qsizetype MobiStart = 16;
constexpr quint32 ExthPresent = 0x40;
// Offsets in record 0: the MOBI header's length, where the book's full name
// starts, the language's locale code and the EXTH flags.
constexpr qsizetype MobiLengthAt = 20;
constexpr qsizetype FullNameAt = 0x54;
constexpr qsizetype LocaleAt = 0x5C;
constexpr qsizetype ExthFlagsAt = 0x80;
// The block's own header holds the "EXTH" tag, the block length and the entry count, four bytes
// each.
constexpr qsizetype ExthHeaderSize = 12;

} // namespace

QList<QByteArray> MobiHeader::exthValues(quint32 type) const
{
    QList<QByteArray> values;
    for (const auto &[entryType, value] : exth) {
        if (entryType == type)
            values.append(value);
    }
    return values;
}

std::optional<quint32> MobiHeader::exthNumber(quint32 type) const
{
    for (const auto &[entryType, value] : exth) {
        // Only a value exactly four bytes long counts; an entry of the type with another size is
        // passed over and the search continues.
        if (entryType == type && value.size() == 4)
            return BookBytes::bigEndian(value, 0, 4, QStringLiteral("EXTH number"));
    }
    return std::nullopt;
}

QString MobiHeader::decode(QByteArrayView text) const
{
    if (codePage == 65001)
        return QString::fromUtf8(text);
    // Windows-1252 needs ICU in Qt; Latin-1 differs from it only in 0x80-0x9F.
    QStringDecoder windowsLatin("windows-1252");
    if (windowsLatin.isValid())
        return windowsLatin.decode(text);
    return QString::fromLatin1(text);
}

MobiHeader readMobiHeader(QByteArrayView record0)
{
    // The 16-byte PalmDOC header plus the "MOBI" tag and the length field after it must be present
    // before anything is read.
    if (record0.size() < MobiStart + 8 || record0.sliced(MobiStart, 4) != "MOBI")
        throw BookFault(QStringLiteral("record 0 holds no MOBI header"));
    const qsizetype headerLength = BookBytes::bigEndian(record0, MobiLengthAt, 4, QStringLiteral("MOBI header length"));
    // The stated length counts from the "MOBI" tag. For example, a length of 0xE8 ends the header
    // at 0xF8, where EXTH begins.
    const qsizetype headerEnd = MobiStart + headerLength;
    // Up to the EXTH flags every MOBI header since the first Kindles has.
    if (headerEnd < ExthFlagsAt + 4)
        throw BookFault(QStringLiteral("the MOBI header is too short (%1 bytes)").arg(headerLength));
    if (headerEnd > record0.size())
        throw BookFault(QStringLiteral("the MOBI header runs past the end of record 0"));
    // Field offsets count from the start of record 0, not of the MOBI header, and any field
    // reaching past headerEnd reads as absent.
    const QByteArrayView header = record0.first(headerEnd);
    // A field the header is too short to have keeps its default.
    const auto field = [&](qsizetype at, quint32 absent) {
        return at + 4 <= header.size() ? BookBytes::bigEndian(header, at, 4, QStringLiteral("MOBI header field"))
                                       : absent;
    };

    MobiHeader mobi;
    mobi.compression = BookBytes::bigEndian(record0, 0, 2, QStringLiteral("compression"));
    mobi.textLength = BookBytes::bigEndian(record0, 4, 4, QStringLiteral("text length"));
    mobi.textRecordCount = BookBytes::bigEndian(record0, 8, 2, QStringLiteral("text record count"));
    mobi.encryption = BookBytes::bigEndian(record0, 12, 2, QStringLiteral("encryption"));
    mobi.codePage = field(0x1C, 1252);
    mobi.version = field(0x24, 0);
    mobi.firstImage = field(0x6C, MobiHeader::NoIndex);
    const quint32 exthFlags = field(ExthFlagsAt, 0);
    // The trailing-entry flags are only meaningful in the long headers.
    if (headerEnd >= 0xF4)
        mobi.extraFlags = BookBytes::bigEndian(header, 0xF2, 2, QStringLiteral("extra data flags"));
    mobi.ncxIndex = field(0xF4, MobiHeader::NoIndex);
    if (mobi.isKf8()) {
        mobi.fragmentIndex = field(0xF8, MobiHeader::NoIndex);
        mobi.skeletonIndex = field(0xFC, MobiHeader::NoIndex);
        // With one flow or none the table's record number may be anything.
        if (field(0xC4, 0) > 1)
            mobi.flowTable = field(0xC0, MobiHeader::NoIndex);
    }

    // The name's offset and length count from the start of record 0. The length check above
    // guarantees that both fields are inside the header.
    const qsizetype nameOffset = field(FullNameAt, 0);
    const qsizetype nameLength = field(0x58, 0);
    mobi.fullName
        = mobi.decode(BookBytes::slice(record0, nameOffset, nameLength, QStringLiteral("the book's full name")));

    if (exthFlags & ExthPresent) {
        const QString what = QStringLiteral("EXTH block");
        // The EXTH block begins right where the MOBI header ends.
        if (BookBytes::slice(record0, headerEnd, 4, what) != "EXTH")
            throw BookFault(QStringLiteral("the EXTH block is missing where the MOBI header says it is"));
        const qsizetype length = BookBytes::bigEndian(record0, headerEnd + 4, 4, what);
        const QByteArrayView block = BookBytes::slice(record0, headerEnd, length, what);
        const quint32 count = BookBytes::bigEndian(block, 8, 4, what);
        qsizetype at = 12;
        // Entries start after the 12-byte block header and follow one another directly, each
        // length covering its own type and length fields.
        for (quint32 i = 0; i < count; ++i) {
            const quint32 type = BookBytes::bigEndian(block, at, 4, QStringLiteral("EXTH entry"));
            const qsizetype entryLength = BookBytes::bigEndian(block, at + 4, 4, QStringLiteral("EXTH entry"));
            // A length under 8 would not even cover the entry's own type and length, and one of 0
            // would keep at in place.
            if (entryLength < 8)
                throw BookFault(QStringLiteral("EXTH entry %1 claims a length of %2 bytes").arg(i).arg(entryLength));
            const QByteArrayView value = BookBytes::slice(block, at + 8, entryLength - 8, QStringLiteral("EXTH entry"));
            // Repeated types are all kept in file order, which exthValues relies on to return
            // every author.
            mobi.exth.append({ type, value.toByteArray() });
            at += entryLength;
        }
    }
    return mobi;
}

QByteArray withoutExthEntries(QByteArrayView record0, const QList<quint32> &types)
{
    if (record0.size() < MobiStart + 8 || record0.sliced(MobiStart, 4) != "MOBI")
        throw BookFault(QStringLiteral("record 0 holds no MOBI header"));
    const qsizetype exth
        = MobiStart + BookBytes::bigEndian(record0, MobiLengthAt, 4, QStringLiteral("MOBI header length"));
    if (exth < ExthFlagsAt + 4)
        throw BookFault(QStringLiteral("the MOBI header is too short (%1 bytes)").arg(exth - MobiStart));
    const QString what = QStringLiteral("EXTH block");
    if (!(BookBytes::bigEndian(record0, ExthFlagsAt, 4, what) & ExthPresent)
        || BookBytes::slice(record0, exth, 4, what) != "EXTH")
        throw BookFault(QStringLiteral("the MOBI header has no EXTH block"));
    const qsizetype length = BookBytes::bigEndian(record0, exth + 4, 4, what);
    // The rebuilt record copies the block's 12-byte header, so a shorter block cannot be accepted.
    if (length < ExthHeaderSize)
        throw BookFault(QStringLiteral("the EXTH block claims a length of %1 bytes").arg(length));
    const QByteArrayView block = BookBytes::slice(record0, exth, length, what);
    const qsizetype nameAt = BookBytes::bigEndian(record0, FullNameAt, 4, QStringLiteral("full name offset"));
    // Everything from nameAt on is copied after the new block, so the name must come after the old
    // block. Bytes between the block's end and nameAt, such as old padding, are dropped.
    if (nameAt < exth + length || nameAt > record0.size())
        throw BookFault(QStringLiteral("the book's full name is not after the EXTH block"));

    QByteArray kept;
    quint32 keptCount = 0;
    bool removed = false;
    const quint32 count = BookBytes::bigEndian(block, 8, 4, what);
    qsizetype at = ExthHeaderSize;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entryLength = BookBytes::bigEndian(block, at + 4, 4, QStringLiteral("EXTH entry"));
        if (entryLength < 8)
            throw BookFault(QStringLiteral("an EXTH entry claims a length of %1 bytes").arg(entryLength));
        const QByteArrayView entry = BookBytes::slice(block, at, entryLength, QStringLiteral("EXTH entry"));
        // Kept entries are copied byte for byte in their original order.
        if (types.contains(BookBytes::bigEndian(entry, 0, 4, QStringLiteral("EXTH entry")))) {
            removed = true;
        } else {
            kept += entry;
            ++keptCount;
        }
        at += entryLength;
    }
    const bool language = types.contains(Exth::Language);
    // The record is rebuilt either when an entry was removed, or when Language is asked for and
    // the locale field is not already zero.
    if (!removed && !(language && BookBytes::bigEndian(record0, LocaleAt, 4, QStringLiteral("locale")) != 0))
        return record0.toByteArray();
    // This copies the PalmDOC and MOBI headers and the EXTH header, whose length and count are
    // overwritten next.
    QByteArray result = record0.first(exth + ExthHeaderSize).toByteArray();
    BookBytes::setBigEndian(result, exth + 4, quint32(ExthHeaderSize + kept.size()));
    BookBytes::setBigEndian(result, exth + 8, keptCount);
    result += kept;
    // The padding is always one to four bytes. For example, 20 kept bytes give 32, which gets 4
    // bytes of padding; 21 give 33, which gets 3. The block length written above leaves the
    // padding out.
    result.append(4 - (ExthHeaderSize + kept.size()) % 4, '\0');
    // The name keeps its length field at 0x58 because its bytes are copied whole; only its offset
    // moves to the padded block's end.
    BookBytes::setBigEndian(result, FullNameAt, quint32(result.size()));
    if (language)
        BookBytes::setBigEndian(result, LocaleAt, 0); // neutral
    result += record0.sliced(nameAt);
    return result;
}

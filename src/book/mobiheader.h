#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// EXTH entry types.
namespace Exth {
constexpr quint32 Author = 100;
constexpr quint32 PublicationDate = 106;
constexpr quint32 Kf8Start = 121; // the record of a joint file's KF8 header
constexpr quint32 CoverOffset = 201;
constexpr quint32 Title = 503;
constexpr quint32 Language = 524;
} // namespace Exth

// Record 0 of a Mobipocket book (or of the KF8 part of a joint file): the
// PalmDOC header (text size and compression), the MOBI header that follows
// it at byte 16 and the EXTH metadata block after that. Record numbers in
// it count from the record holding the header.
struct MobiHeader {
    static constexpr quint32 NoIndex = 0xFFFFFFFF;

    quint32 compression = 0; // 1 none, 2 PalmDOC, 17480 HUFF/CDIC
    quint32 textLength = 0;
    quint32 textRecordCount = 0;
    quint32 encryption = 0;
    quint32 codePage = 0; // 65001 UTF-8, 1252 Windows Latin
    quint32 version = 0; // 8 for KF8
    quint32 firstImage = NoIndex;
    // Which trailing entries each text record carries after its text.
    quint32 extraFlags = 0;
    quint32 ncxIndex = NoIndex;
    // KF8 only: the skeleton and fragment indexes that put the text's pieces
    // back in place, and the record listing the text's flows.
    quint32 skeletonIndex = NoIndex;
    quint32 fragmentIndex = NoIndex;
    quint32 flowTable = NoIndex;
    QString fullName;
    QList<QPair<quint32, QByteArray>> exth; // type and value, in file order

    bool isKf8() const { return version == 8; }
    QList<QByteArray> exthValues(quint32 type) const;
    // The first value of the type read as a 32-bit number.
    std::optional<quint32> exthNumber(quint32 type) const;
    // Text of the book (title, names) in the book's code page.
    QString decode(QByteArrayView text) const;
};

// Raises BookFault for a record that is not a MOBI header or whose parts lie
// outside it.
MobiHeader readMobiHeader(QByteArrayView record0);

// The header record without the EXTH entries of those types, in calibre's
// form: the block, one to four bytes of padding to a multiple of four, then
// the full name. Without Exth::Language the header still names a language
// by its locale code, which is made neutral too, so that the book names
// none. The record as it is when there is nothing to take out. Raises
// BookFault for a record not laid out as a MOBI header with an EXTH block
// before the full name.
QByteArray withoutExthEntries(QByteArrayView record0, const QList<quint32> &types);

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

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

#pragma once

#include "book/palmdatabase.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// An index of a Mobipocket book (table of contents, KF8 skeletons and
// fragments): a header record ("INDX" with a TAGX table saying which tags an
// entry may carry), the records of entries it announces, then the CNCX
// records holding the strings entries point at.
class MobiIndex {
public:
    struct Entry {
        QByteArray key;
        QHash<int, QList<quint32>> tags;

        // The tag's value at the position, or the fallback when absent.
        quint32 value(int tag, int position = 0, quint32 fallback = 0) const;
        bool has(int tag, int values = 1) const { return tags.value(tag).size() >= values; }
    };

    // Reads the index whose header record is headerRecord. Raises BookFault
    // for records that are missing or not index records, and for entries
    // that run past their record.
    MobiIndex(const PalmDatabase &database, qint64 headerRecord);

    const QList<Entry> &entries() const { return m_entries; }
    // The string at a CNCX offset (record number in the high bits, position
    // in the record in the low 16). Raises BookFault when it is not there.
    QByteArray string(quint32 offset) const;

private:
    void readEntries(QByteArrayView record, qint64 recordNumber);

    struct TagDefinition {
        int tag = 0;
        int valuesPerEntry = 0;
        int mask = 0;
        bool endsControlByte = false;
    };

    QList<TagDefinition> m_tagTable;
    qsizetype m_controlByteCount = 0;
    QList<QByteArrayView> m_strings;
    QList<Entry> m_entries;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Writes the indexes a KF8 book part keeps beside its text (skeletons,
// fragments, the NCX): a header record ("INDX" with the TAGX table of the
// tags an entry may carry), the records of entries, then the CNCX records of
// the strings entries point at, laid out as Kindles and calibre read them.
class Kf8IndexWriter {
public:
    struct Tag {
        int tag = 0;
        int valuesPerEntry = 1;
        int mask = 0; // the bits of the entry's control byte that count its values
    };
    struct Entry {
        QByteArray key;
        QList<QPair<int, QList<quint32>>> values; // by tag, in TAGX order
    };

    explicit Kf8IndexWriter(QList<Tag> tags);

    // A string for the CNCX records; its offset, for an entry's value.
    quint32 addString(const QByteArray &utf8);
    void addEntry(Entry entry);
    // The header record first, then entry records, then CNCX records.
    QList<QByteArray> records() const;

private:
    QList<Tag> m_tags;
    QList<Entry> m_entries;
    QList<QByteArray> m_strings; // CNCX records, the last one still growing
};

// A number as Mobipocket indexes store it: seven bits a byte, most
// significant first, the last byte marked by its top bit.
QByteArray forwardVarint(quint32 value);

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QIODevice>
#include <QList>

// The container of MOBI and AZW3 books: a Palm database, a 78-byte header
// (name, type and creator, record count) and a table of record offsets, each
// record running to the next one's start. The constructor checks the whole
// table, so record() hands out only bytes inside the file.
class PalmDatabase {
public:
    // Raises BookFault for a file too short for its header or its table, or
    // with offsets out of order or past its end. The data must outlive this.
    explicit PalmDatabase(QByteArrayView file);

    // Type and creator, eight bytes: "BOOKMOBI" for a Mobipocket book.
    QByteArray typeCreator() const { return m_typeCreator; }
    int recordCount() const { return int(m_starts.size()) - 1; }
    // Raises BookFault for a record that does not exist.
    QByteArrayView record(qint64 index) const;
    // Writes the whole file again with the given records' bytes in place of
    // their own, every offset after them moved; the header, the table's other
    // fields and the bytes before the first record stay as they are. False
    // when writing fails. Raises BookFault when the file would outgrow its
    // 32-bit offsets.
    bool writeWithRecords(QIODevice &out, const QHash<qint64, QByteArray> &replaced) const;

private:
    QByteArrayView m_file;
    QByteArray m_typeCreator;
    QList<qsizetype> m_starts; // recordCount() + 1 entries, the last the file's end
};

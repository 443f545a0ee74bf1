#include "book/palmdatabase.h"

#include "book/bookbytes.h"
#include "book/bookfault.h"

namespace {

constexpr qsizetype HeaderSize = 78;
constexpr qsizetype TableEntrySize = 8;

} // namespace

PalmDatabase::PalmDatabase(QByteArrayView file)
    : m_file(file)
{
    if (file.isEmpty())
        throw BookFault(QStringLiteral("the file is empty"));
    if (file.size() < HeaderSize)
        throw BookFault(QStringLiteral("the file is too short for a Palm database header (%1 bytes)").arg(file.size()));
    m_typeCreator = file.sliced(60, 8).toByteArray();
    const qsizetype count = BookBytes::bigEndian(file, 76, 2, QStringLiteral("record count"));
    if (count == 0)
        throw BookFault(QStringLiteral("the Palm database holds no records"));
    const qsizetype tableEnd = HeaderSize + count * TableEntrySize;
    if (tableEnd > file.size())
        throw BookFault(
            QStringLiteral("the file is truncated: its record table of %1 records ends past its end").arg(count));
    m_starts.reserve(count + 1);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype start
            = BookBytes::bigEndian(file, HeaderSize + i * TableEntrySize, 4, QStringLiteral("record offset"));
        if (start > file.size())
            throw BookFault(QStringLiteral("the file is truncated: record %1 starts at %2, past its end (%3 bytes)")
                                .arg(i)
                                .arg(start)
                                .arg(file.size()));
        if (start < tableEnd)
            throw BookFault(QStringLiteral("record %1 starts inside the record table").arg(i));
        if (!m_starts.isEmpty() && start < m_starts.last())
            throw BookFault(QStringLiteral("record %1 starts before record %2").arg(i).arg(i - 1));
        m_starts.append(start);
    }
    m_starts.append(file.size());
}

QByteArrayView PalmDatabase::record(qint64 index) const
{
    if (index < 0 || index >= recordCount())
        throw BookFault(QStringLiteral("record %1 is asked for, the book has %2").arg(index).arg(recordCount()));
    return m_file.sliced(m_starts[index], m_starts[index + 1] - m_starts[index]);
}

bool PalmDatabase::writeWithRecords(QIODevice &out, const QHash<qint64, QByteArray> &replaced) const
{
    const auto recordAt = [&](qint64 index) {
        const auto found = replaced.constFind(index);
        return found == replaced.cend() ? record(index) : QByteArrayView(*found);
    };
    QByteArray head = m_file.first(m_starts.first()).toByteArray();
    qint64 at = m_starts.first();
    for (qint64 index = 0; index < recordCount(); ++index) {
        if (at > qint64(0xFFFFFFFF))
            throw BookFault(
                QStringLiteral("record %1 would start past the 4 GiB a Palm database can address").arg(index));
        BookBytes::setBigEndian(head, HeaderSize + index * TableEntrySize, quint32(at));
        at += recordAt(index).size();
    }
    if (out.write(head) != head.size())
        return false;
    for (qint64 index = 0; index < recordCount(); ++index) {
        const QByteArrayView bytes = recordAt(index);
        if (out.write(bytes.data(), bytes.size()) != bytes.size())
            return false;
    }
    return true;
}

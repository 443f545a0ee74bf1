/*
 * Rebuilds the XHTML files of a KF8 part from its decompressed text. xhtmlFlow uses the flow table
 * to cut the XHTML flow out of the text. The constructor then reads the skeleton and fragment
 * indexes, splices each skeleton's fragments back into it, and appends the finished files to
 * m_markup, recording where each one starts. The fragments' insert positions are kept, so that
 * position() can turn a fragment number and an offset into a place in markup().
 */
#include "book/kf8text.h"

#include "book/bookbytes.h"
#include "book/bookfault.h"
#include "book/mobiindex.h"

namespace {

// The XHTML flow: the first of the flow table's (start, end) pairs, or the
// whole text when the book has one flow only.
QByteArrayView xhtmlFlow(const PalmDatabase &database, qint64 partStart, const MobiHeader &header, QByteArrayView text)
{
    if (header.flowTable == MobiHeader::NoIndex)
        return text;
    // The flow table record holds, at offset 4, where its (start, end) pairs begin, and at offset
    // 8, how many pairs there are.
    const QByteArrayView table = database.record(partStart + header.flowTable);
    if (!table.startsWith("FDST"))
        throw BookFault(QStringLiteral("the flow table record is not a flow table"));
    const QString what = QStringLiteral("flow table");
    const qsizetype pairsAt = BookBytes::bigEndian(table, 4, 4, what);
    if (BookBytes::bigEndian(table, 8, 4, what) == 0)
        return text;
    const qsizetype start = BookBytes::bigEndian(table, pairsAt, 4, what);
    const qsizetype end = BookBytes::bigEndian(table, pairsAt + 4, 4, what);
    if (end < start)
        throw BookFault(QStringLiteral("the first flow ends before it starts"));
    return BookBytes::slice(text, start, end - start, QStringLiteral("the XHTML flow"));
}

} // namespace

Kf8Text::Kf8Text(const PalmDatabase &database, qint64 partStart, const MobiHeader &header, const QByteArray &rawText)
{
    const QByteArrayView flow = xhtmlFlow(database, partStart, header, rawText);
    // Without both indexes, the whole flow becomes a single file that starts at 0.
    if (header.skeletonIndex == MobiHeader::NoIndex || header.fragmentIndex == MobiHeader::NoIndex) {
        m_markup = flow.toByteArray();
        m_fileStarts.append(0);
        return;
    }
    const MobiIndex skeletons(database, partStart + header.skeletonIndex);
    const MobiIndex fragments(database, partStart + header.fragmentIndex);

    // A fragment's key is its insert position in decimal.
    for (const MobiIndex::Entry &fragment : fragments.entries()) {
        bool isNumber = false;
        const qsizetype insert = fragment.key.toLongLong(&isNumber);
        if (!isNumber || insert < 0 || !fragment.has(6, 2))
            throw BookFault(QStringLiteral("a text fragment's index entry is not readable"));
        // Insert positions are stored in index order, which is how position() and the skeleton
        // loop below address fragments.
        m_insertPositions.append(insert);
    }

    // next runs across all skeletons: each skeleton takes the next value(1) fragments in index
    // order.
    qsizetype next = 0;
    for (const MobiIndex::Entry &skeleton : skeletons.entries()) {
        if (!skeleton.has(1) || !skeleton.has(6, 2))
            throw BookFault(QStringLiteral("a text skeleton's index entry is not readable"));
        const qsizetype start = skeleton.value(6, 0);
        const qsizetype length = skeleton.value(6, 1);
        QByteArray file = BookBytes::slice(flow, start, length, QStringLiteral("a text skeleton")).toByteArray();
        // The fragments follow their skeleton in the text, in order.
        qsizetype pieceAt = start + length;
        for (quint32 i = 0; i < skeleton.value(1); ++i) {
            if (next >= fragments.entries().size())
                throw BookFault(QStringLiteral("the text skeletons claim more fragments than the book indexes"));
            const qsizetype pieceLength = fragments.entries()[next].value(6, 1);
            const QByteArrayView piece
                = BookBytes::slice(flow, pieceAt, pieceLength, QStringLiteral("a text fragment"));
            // Subtracting the skeleton's start gives a place in the file being built, which
            // already holds this skeleton's earlier fragments. For example, a skeleton at 0 of
            // length 100, with a 40-byte fragment whose insert position is 60, reads the piece
            // from 100 to 140 and inserts it at 60, giving a 140-byte file.
            const qsizetype insert = m_insertPositions[next] - start;
            if (insert < 0 || insert > file.size())
                throw BookFault(QStringLiteral("text fragment %1 goes outside its skeleton").arg(next));
            file.insert(insert, piece);
            pieceAt += pieceLength;
            ++next;
        }
        // Each byte of the flow belongs to one skeleton or fragment; more
        // means pieces are used twice, which could also grow without bound.
        if (m_markup.size() + file.size() > flow.size())
            throw BookFault(QStringLiteral("the text skeletons and fragments overlap"));
        m_fileStarts.append(m_markup.size());
        m_markup += file;
    }
}

std::optional<qsizetype> Kf8Text::position(quint32 fragment, quint32 offset) const
{
    // fragment counts the fragment index's entries from 0.
    if (fragment >= quint32(m_insertPositions.size()))
        return std::nullopt;
    return m_insertPositions[fragment] + qsizetype(offset);
}

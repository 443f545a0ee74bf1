/*
 * Turns a fixed-layout outline into the NCX index records of a KF8 book. A first pass fixes each
 * entry's depth, clamps its page and links it to its parent and children by outline index. A
 * second pass sorts the entries by depth and then page, and maps each outline index to its written
 * position. A third pass writes one Kf8IndexWriter entry per outline entry, holding its text
 * range, title string, depth, renumbered links and page.
 */
#include "book/kf8ncx.h"

#include "book/kf8index.h"

#include <algorithm>
#include <numeric>

namespace {

// The link fields hold outline indexes, which equal positions in entries because entries are
// appended in outline order.
struct NcxEntry {
    int outlineIndex = 0;
    int depth = 0;
    int page = 0;
    int parent = -1; // outline indexes until renumbered
    int firstChild = -1;
    int lastChild = -1;
};

} // namespace

QList<QByteArray> kf8NcxRecords(
    const QList<FixedLayoutOutlineEntry> &outline, const QList<qsizetype> &pageStarts, qsizetype textLength)
{
    // Levels that skip one are brought to one below their parent.
    QList<NcxEntry> entries;
    QList<int> open; // the outline index of the last entry at each depth
    for (int i = 0; i < int(outline.size()); ++i) {
        NcxEntry entry;
        entry.outlineIndex = i;
        // A level can rise by at most one: levels 0 then 2 give depths 0 and 1, and a negative
        // level becomes 0.
        entry.depth = std::clamp(outline[i].level, 0, int(open.size()));
        entry.page = std::clamp(outline[i].page, 0, int(pageStarts.size()) - 1);
        // Dropping the deeper slots leaves open.last() as the latest entry one level up, which
        // becomes the new entry's parent.
        open.resize(entry.depth);
        if (entry.depth > 0) {
            entry.parent = open.last();
            NcxEntry &parent = entries[entry.parent];
            if (parent.firstChild < 0)
                parent.firstChild = i;
            parent.lastChild = i;
        }
        open.append(i);
        entries.append(entry);
    }

    // Kindles want the entries by depth, then by place in the book.
    QList<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so entries with the same depth and page keep their outline order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::pair(entries[a].depth, entries[a].page) < std::pair(entries[b].depth, entries[b].page);
    });
    QList<int> renumbered(entries.size());
    for (int i = 0; i < int(order.size()); ++i)
        renumbered[order[i]] = i;

    Kf8IndexWriter index({ { 1, 1, 1 }, { 2, 1, 2 }, { 3, 1, 4 }, { 4, 1, 8 }, { 21, 1, 16 }, { 22, 1, 32 },
        { 23, 1, 64 }, { 6, 2, 128 } });
    // Keys are the written position in uppercase hex, padded to the digit count of the largest key
    // and to two digits at least: 300 entries give keys 000 to 12B.
    const int keyWidth = std::max(2, int(QByteArray::number(qMax(0, int(entries.size()) - 1), 16).size()));
    for (int i = 0; i < int(order.size()); ++i) {
        const NcxEntry &entry = entries[order[i]];
        const qsizetype start = pageStarts[entry.page];
        // An entry runs to the next one at its depth or above.
        qsizetype end = textLength;
        for (const NcxEntry &other : entries) {
            const qsizetype otherStart = pageStarts[other.page];
            // Because the test is a strict >, an entry on the same page does not end this one;
            // with no later entry at this depth or above, it runs to textLength.
            if (other.depth <= entry.depth && otherStart > start)
                end = std::min(end, otherStart);
        }
        Kf8IndexWriter::Entry record;
        record.key = QByteArray::number(i, 16).toUpper().rightJustified(keyWidth, '0');
        record.values = { { 1, { quint32(start) } }, { 2, { quint32(end - start) } },
            { 3, { index.addString(outline[entry.outlineIndex].title.toUtf8()) } }, { 4, { quint32(entry.depth) } } };
        if (entry.parent >= 0)
            record.values.append({ 21, { quint32(renumbered[entry.parent]) } });
        if (entry.firstChild >= 0) {
            record.values.append({ 22, { quint32(renumbered[entry.firstChild]) } });
            record.values.append({ 23, { quint32(renumbered[entry.lastChild]) } });
        }
        record.values.append({ 6, { quint32(entry.page), 0 } });
        index.addEntry(record);
    }
    return index.records();
}

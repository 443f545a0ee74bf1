#include "book/mobitoc.h"

#include "book/bookfault.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int LabelTag = 3;
constexpr int LevelTag = 4;
constexpr int ParentTag = 21;

} // namespace

QList<TocEntry> readMobiToc(const MobiIndex &ncx, const MobiHeader &header,
    const std::function<std::optional<qsizetype>(const MobiIndex::Entry &)> &entryPosition,
    const QList<qsizetype> &pagePositions)
{
    const QList<MobiIndex::Entry> &entries = ncx.entries();
    const qsizetype count = entries.size();

    // Children in index order under each parent; entries without a valid
    // parent are top-level.
    QList<QList<qsizetype>> children(count);
    QList<qsizetype> roots;
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 parent = entries[i].has(ParentTag) ? qint64(entries[i].value(ParentTag)) : -1;
        if (parent >= 0 && parent < count && parent != i)
            children[parent].append(i);
        else
            roots.append(i);
    }

    QList<TocEntry> toc;
    std::vector<bool> visited(size_t(count), false);
    QList<QPair<qsizetype, int>> stack; // entry and depth
    for (auto root = roots.crbegin(); root != roots.crend(); ++root)
        stack.append({ *root, 0 });
    while (!stack.isEmpty()) {
        const auto [index, depth] = stack.takeLast();
        if (visited[index])
            continue;
        visited[index] = true;
        const MobiIndex::Entry &entry = entries[index];

        TocEntry item;
        item.title = header.decode(entry.has(LabelTag) ? ncx.string(entry.value(LabelTag)) : entry.key).trimmed();
        item.level = entry.has(LevelTag) ? int(qMin<quint32>(entry.value(LevelTag), 255)) : depth;
        if (const std::optional<qsizetype> position = entryPosition(entry)) {
            const auto page = std::lower_bound(pagePositions.cbegin(), pagePositions.cend(), *position);
            if (page != pagePositions.cend())
                item.pageIndex = int(page - pagePositions.cbegin());
        }
        toc.append(item);
        for (auto child = children[index].crbegin(); child != children[index].crend(); ++child)
            stack.append({ *child, depth + 1 });
    }
    if (toc.size() != count)
        throw BookFault(QStringLiteral("the table of contents' entries are their own ancestors"));
    return toc;
}

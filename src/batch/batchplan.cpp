/*
 * Groups a batch's documents by the book path each would get, so that documents sharing a book
 * name go to one run together, and with skipExisting drops groups whose books are all newer than
 * their sources. plannedOutput derives that path from the source, the destination folder and the
 * format, adding " (n)" for the n-th member of a group. planBatch calls it with number 1 to form
 * the groups, then with each member's position to test freshness. largestFirst may reorder the
 * groups afterwards.
 */
#include "batch/batchplan.h"

#include "convert/naming.h"

#include <QFileInfo>
#include <QHash>
#include <QPair>

#include <algorithm>

namespace {

// With Windows path style, names that differ only in case give one key, so "A.mobi" and "a.mobi"
// land in one group.
QString pathKey(const QString &path)
{
    return nativePathStyle() == PathStyle::Windows ? path.toLower() : path;
}

// A book made after its source was last changed; a source that cannot be
// looked at is never taken as older.
bool isUpToDate(const QString &source, const QString &output)
{
    const QFileInfo book(output);
    const QFileInfo document(source);
    // Strictly newer: a book with the same time as its source counts as out of date.
    return book.isFile() && document.exists() && book.lastModified() > document.lastModified();
}

} // namespace

QStringList BatchPlan::documents() const
{
    QStringList all;
    for (const QStringList &group : groups)
        all << group;
    return all;
}

void BatchPlan::largestFirst()
{
    // File size stands for the work: pages and their detail make both.
    QList<QPair<qint64, QStringList>> sized;
    for (const QStringList &group : std::as_const(groups)) {
        qint64 bytes = 0;
        for (const QString &document : group)
            bytes += QFileInfo(document).size();
        sized.append({ bytes, group });
    }
    std::stable_sort(sized.begin(), sized.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    groups.clear();
    for (const auto &[bytes, group] : std::as_const(sized))
        groups.append(group);
}

QString plannedOutput(const QString &source, const QString &outputFolder, BookFormat format, int number)
{
    const QString extension = u'.' + fileExtension(format);
    const QString baseName = bookBaseName(source);
    const QString first = outputFolder.isEmpty()
        ? outputPathBesideSource(source, baseName, nativePathStyle(), extension)
        : outputPathInFolder(outputFolder, baseName, nativePathStyle(), extension);
    if (number <= 1)
        return first;
    // Example: first "/books/a.mobi", number 3: ".mobi" is chopped and " (3).mobi" added, giving
    // "/books/a (3).mobi".
    return first.chopped(extension.size()) + QStringLiteral(" (%1)").arg(number) + extension;
}

BatchPlan planBatch(const QStringList &documents, const QString &outputFolder, BookFormat format, bool skipExisting)
{
    QList<QStringList> groups;
    QHash<QString, qsizetype> groupOfOutput;
    for (const QString &document : documents) {
        // With number left at 1, every member of a group has the same key. Groups keep first-seen
        // order and members keep input order, which fixes the numbers they get below.
        const QString key = pathKey(plannedOutput(document, outputFolder, format));
        const auto known = groupOfOutput.constFind(key);
        if (known != groupOfOutput.constEnd()) {
            groups[*known].append(document);
        } else {
            groupOfOutput.insert(key, groups.size());
            groups.append({ document });
        }
    }

    BatchPlan plan;
    for (const QStringList &group : std::as_const(groups)) {
        QList<SkippedDocument> upToDate;
        // This stops at the first stale book: the group is then converted as a whole, so checking
        // the rest would change nothing.
        for (qsizetype i = 0; skipExisting && i < group.size(); ++i) {
            const QString output = plannedOutput(group.at(i), outputFolder, format, int(i + 1));
            if (!isUpToDate(group.at(i), output))
                break;
            upToDate.append({ group.at(i), output });
        }
        if (skipExisting && upToDate.size() == group.size())
            plan.skipped << upToDate;
        else
            plan.groups.append(group);
    }
    return plan;
}

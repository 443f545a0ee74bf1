#pragma once

#include "book/bookformat.h"

#include <QList>
#include <QString>
#include <QStringList>

// A document left out because its book is up to date.
struct SkippedDocument {
    QString source;
    QString output;
};

// The documents of a batch in the order they are converted, in groups that
// one conversion run must take together: documents whose books would get
// the same name. A run names the second "name (2).mobi" rather than replace
// the first, which works only when it sees both; two runs side by side (or
// one run that is not shown the first) would write the same file.
struct BatchPlan {
    QList<QStringList> groups;
    QList<SkippedDocument> skipped;

    // The documents of all groups, in order.
    QStringList documents() const;

    // Puts the groups with the most bytes first, keeping the order of equal
    // ones. Runs side by side then end close together: a long book started
    // last would finish alone while the other processes have nothing left.
    void largestFirst();
};

// outputFolder as BatchOptions holds it (empty: beside each source). With
// skipExisting, a group is left out when every one of its books exists and
// is newer than its source; a group is converted or skipped as a whole, so
// its books keep their names.
BatchPlan planBatch(const QStringList &documents, const QString &outputFolder, BookFormat format, bool skipExisting);

// The path a run gives a document's book when it is the number-th (from 1)
// of its group: "name.mobi", then "name (2).mobi" and so on.
QString plannedOutput(const QString &source, const QString &outputFolder, BookFormat format, int number = 1);

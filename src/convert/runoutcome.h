#pragma once

#include "convert/itemreport.h"

#include <QList>
#include <QString>

// The tally of one run: what came of each item that was started.
class RunOutcome {
public:
    void reset();
    void add(const ItemReport &report);
    // The run was stopped before its end (by the user or a signal), with
    // this many items in its list: those without a report never started.
    void markStopped(int listed = 0)
    {
        m_stopped = true;
        m_listed = listed;
    }

    int total() const { return int(m_reports.size()); }
    int convertedCount() const;
    QList<ItemReport> failures() const;
    // Converted items whose books have placeholder pages.
    QList<ItemReport> damaged() const;
    bool allConverted() const { return convertedCount() == total(); }
    bool wasStopped() const { return m_stopped; }
    // Items the stop ended while they were converted.
    int stoppedCount() const;
    // Items of a stopped run that never started.
    int notStartedCount() const { return qMax(0, m_listed - total()); }
    const QList<ItemReport> &reports() const { return m_reports; }

    // The one folder every converted book went to; empty when there is none
    // or they went to several.
    QString resultFolder() const;

    // The closing message. Its first line is "Done." (or "Stopped." for a
    // stopped run); then how many books were made and where, each book
    // with damaged pages and which, and each failed file with its reason,
    // the first listedFailures of each kind; after a stop also how many were
    // stopped and how many never started.
    QString doneMessage(int listedFailures = 10) const;

private:
    QList<ItemReport> m_reports;
    bool m_stopped = false;
    int m_listed = 0;
};

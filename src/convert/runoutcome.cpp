/*
 * Gathers one report per started item and derives the run's closing summary from them. Counts,
 * failures and damaged books are recomputed from the stored reports on each call, and doneMessage
 * strings them together. reset clears the reports and the stop mark before a new run; markStopped
 * records how many items were listed, from which the not-started count follows.
 */
#include "convert/runoutcome.h"

#include "base/printabletext.h"
#include "convert/naming.h"

#include <QStringList>

#include <algorithm>

void RunOutcome::reset()
{
    m_reports.clear();
    m_stopped = false;
    m_listed = 0;
}

void RunOutcome::add(const ItemReport &report)
{
    m_reports.append(report);
}

int RunOutcome::convertedCount() const
{
    return int(std::count_if(m_reports.cbegin(), m_reports.cend(),
        [](const ItemReport &report) { return report.state == ItemReport::State::Converted; }));
}

int RunOutcome::stoppedCount() const
{
    return int(std::count_if(m_reports.cbegin(), m_reports.cend(),
        [](const ItemReport &report) { return report.state == ItemReport::State::Stopped; }));
}

QList<ItemReport> RunOutcome::failures() const
{
    QList<ItemReport> failed;
    std::copy_if(m_reports.cbegin(), m_reports.cend(), std::back_inserter(failed),
        [](const ItemReport &report) { return report.state == ItemReport::State::Failed; });
    return failed;
}

QList<ItemReport> RunOutcome::damaged() const
{
    QList<ItemReport> found;
    std::copy_if(m_reports.cbegin(), m_reports.cend(), std::back_inserter(found),
        [](const ItemReport &report) { return report.isDamaged(); });
    return found;
}

QString RunOutcome::resultFolder() const
{
    QString folder;
    for (const ItemReport &report : m_reports) {
        if (report.state != ItemReport::State::Converted)
            continue;
        const QString own = FolderOf(report.output);
        // Two converted books in different folders leave no single folder, and the message then
        // names no place: outputs in A and A give A, outputs in A and B give an empty result.
        if (!folder.isEmpty() && own != folder)
            return {};
        folder = own;
    }
    return folder;
}

QString RunOutcome::doneMessage(int listedFailures) const
{
    QString message = m_stopped ? QStringLiteral("Stopped.") : QStringLiteral("Done.");
    const int converted = convertedCount();
    // With nothing started and nothing left over, the first line alone is the message. A stopped
    // run with 5 listed items and no reports goes on, to "No file was converted before the stop."
    // and "5 not started."
    if (total() == 0 && notStartedCount() == 0)
        return message;
    if (converted > 0) {
        const QString folder = resultFolder();
        message += converted == 1 ? QStringLiteral("\n\n1 file converted")
                                  : QStringLiteral("\n\n%1 files converted").arg(converted);
        message += m_stopped ? QStringLiteral(" before the stop") : QString();
        // Three books into one folder read "3 files converted into <folder>"; when they went to
        // several folders, the sentence ends with a plain full stop.
        message += folder.isEmpty() ? QStringLiteral(".") : QStringLiteral(" into %1").arg(folder);
    } else if (m_stopped) {
        message += QStringLiteral("\n\nNo file was converted before the stop.");
    }
    if (m_stopped) {
        QStringList undone;
        if (const int stopped = stoppedCount(); stopped > 0)
            undone << (stopped == 1 ? QStringLiteral("1 file stopped")
                                    : QStringLiteral("%1 files stopped").arg(stopped));
        if (const int notStarted = notStartedCount(); notStarted > 0)
            undone << QStringLiteral("%1 not started").arg(notStarted);
        if (!undone.isEmpty())
            message += QStringLiteral("\n\n") + undone.join(QStringLiteral(", ")) + u'.';
    }
    const QList<ItemReport> withDamage = damaged();
    if (!withDamage.isEmpty()) {
        message += withDamage.size() == 1 ? QStringLiteral("\n\n1 book has damaged pages:")
                                          : QStringLiteral("\n\n%1 books have damaged pages:").arg(withDamage.size());
        // Both lists show at most listedFailures entries and count the rest: with 12 damaged books
        // and the default 10, ten lines follow and then "and 2 more".
        for (qsizetype i = 0; i < withDamage.size() && i < listedFailures; ++i)
            message
                += u'\n' + documentName(withDamage.at(i).source) + QStringLiteral(": ") + withDamage.at(i).damageText();
        if (withDamage.size() > listedFailures)
            message += QStringLiteral("\nand %1 more").arg(withDamage.size() - listedFailures);
    }
    const QList<ItemReport> failed = failures();
    if (failed.isEmpty())
        return message;
    // Failures are counted against every started item, not against the listed ones: 3 failures
    // among 8 reports read "3 of 8 files".
    message += QStringLiteral("\n\n%1 of %2 files could not be converted:").arg(failed.size()).arg(total());
    for (qsizetype i = 0; i < failed.size() && i < listedFailures; ++i)
        message += u'\n' + printableText(documentName(failed.at(i).source)) + QStringLiteral(": ")
            + printableText(failed.at(i).reason);
    if (failed.size() > listedFailures)
        message += QStringLiteral("\nand %1 more").arg(failed.size() - listedFailures);
    return message;
}

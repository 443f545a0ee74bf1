#pragma once

#include "batch/runobserver.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdio>

struct SkippedDocument;

// What a batch run shows: on the progress stream (stderr) a line when an
// item starts ("[3/12] name.djvu") and one when it ends ("[3/12] converted
// -> /out/name.mobi", "[3/12] converted with damaged pages -> /out/name.mobi:
// page 7 could not be read: page 7 is damaged", "[3/12] failed: REASON",
// "[3/12] stopped"), and in between the page progress of every item under
// way, redrawn in place on a terminal and written only now and then to a log
// or a pipe; on the result stream (stdout) the closing counts, every book
// with damaged pages and every failure with its reason.
// Items of several processes may be under way at once.
class BatchConsole : public RunObserver {
public:
    // total: the documents handed to conversion runs, numbered 1 to total.
    // interactive: the progress stream is a terminal.
    BatchConsole(int total, std::FILE *progress, std::FILE *results, bool interactive);

    // Whether a stream is a terminal, for the constructor.
    static bool isTerminal(std::FILE *stream);

    // Before the run: inputs that cannot be converted, and documents left out
    // because their books are up to date.
    void rejected(const ItemReport &report);
    void skipped(const SkippedDocument &document);

    void itemStarted(int position, const QString &source) override;
    void itemProgress(int position, const ItemProgress &progress) override;
    void itemFinished(int position, const ItemReport &report) override;
    void runMessage(const QString &text) override;
    void errorReport(const QString &text) override;

    // Gives every document of the run that has no report yet a failure:
    // a run that refused to start (its output folder gone) converted none of
    // them, and no document may go unaccounted for.
    void failUnfinished(const QStringList &documents);

    // The closing lines: "Done." or "Stopped.", the counts ("12 converted,
    // 1 with damaged pages, 1 failed, 3 skipped"; after a stop also
    // "1 stopped, 4 not started"), every book with damaged pages and every
    // failure with its reason. Names are printed with printableText, so none
    // can pass for a line of its own.
    void finish(bool stopped);
    // 0 when every document was converted whole or skipped, 1 when any
    // failed (or was stopped while the run was not) or has damaged pages,
    // 130 when the run was stopped.
    int exitCode(bool stopped) const;

private:
    struct Active {
        QString text;
        QElapsedTimer sinceLine; // since a line about the item was last written
    };

    QString prefix(int position) const;
    // Without a stop of the whole run, an item stopped on its own (its
    // process was ended from outside) counts as failed.
    int failedCount(bool stopped) const;
    // A line that stays: the redrawn status line makes room for it first.
    void writeLine(const QString &line);
    void drawStatus(bool force);
    void clearStatus();
    int lineWidth() const;

    int m_total;
    std::FILE *m_progress;
    std::FILE *m_results;
    bool m_interactive;
    QMap<int, Active> m_active;
    QElapsedTimer m_sinceDraw;
    qsizetype m_shownWidth = 0; // of the status line on the terminal now

    int m_converted = 0;
    int m_skipped = 0;
    QMap<int, ItemReport> m_stopped; // by position
    QList<ItemReport> m_rejected;
    QMap<int, ItemReport> m_failed; // by position
    QMap<int, ItemReport> m_damaged; // converted with damaged pages, by position
    QSet<int> m_finished;
    QString m_lastMessage;
};

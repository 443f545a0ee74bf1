/*
 * Turns the events of a batch run into text on two streams: item lines and an in-place status line
 * on the progress stream, and the closing summary on the result stream. Every lasting line goes
 * through writeLine, which wipes the status line first and redraws it after, so the two never mix.
 * Item events fill maps keyed by position. finish and exitCode read those maps back, so they
 * belong after the last itemFinished or failUnfinished.
 */
#include "batch/batchconsole.h"

#include "base/printabletext.h"
#include "batch/batchplan.h"
#include "convert/naming.h"

#ifdef Q_OS_WIN
#include <io.h>
// The Windows C runtime spells these functions with a leading underscore; the macros let
// isTerminal and lineWidth use the POSIX names on both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// A log gets a progress line for an item at most this often, so a long book
// shows it is alive without filling the log.
constexpr qint64 LogIntervalMs = 60000;
// A terminal is redrawn at most this often; a book of small pages reports
// hundreds of pages a second.
constexpr qint64 RedrawIntervalMs = 100;
constexpr int FallbackWidth = 80;

// The reason finish gives an item that ended as stopped while the run as a whole was not stopped.
const QString StoppedAlone = QStringLiteral("its conversion was stopped from outside");

void put(std::FILE *stream, const QString &text)
{
    // Text goes out in the local 8-bit encoding; fwrite with the byte count writes all of it, even
    // past a zero byte.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// " (the book keeps calibre's page pictures: ...)" after a converted book's
// line; nothing when there is nothing more to say.
QString noteText(const ItemReport &report)
{
    return report.note.isEmpty() ? QString() : QStringLiteral(" (") + printableText(report.note) + u')';
}

} // namespace

BatchConsole::BatchConsole(int total, std::FILE *progress, std::FILE *results, bool interactive)
    : m_total(total)
    , m_progress(progress)
    , m_results(results)
    , m_interactive(interactive)
{
    m_sinceDraw.start();
}

bool BatchConsole::isTerminal(std::FILE *stream)
{
    return isatty(fileno(stream));
}

QString BatchConsole::prefix(int position) const
{
    return QStringLiteral("[%1/%2] ").arg(position).arg(m_total);
}

void BatchConsole::rejected(const ItemReport &report)
{
    m_rejected.append(report);
    writeLine(QStringLiteral("%1: failed: %2").arg(printableText(report.source), printableText(report.reason)));
}

void BatchConsole::skipped(const SkippedDocument &document)
{
    ++m_skipped;
    writeLine(QStringLiteral("%1: skipped, %2 is up to date")
                  .arg(printableText(document.source), printableText(document.output)));
}

void BatchConsole::itemStarted(int position, const QString &source)
{
    const QString name = printableText(documentName(source));
    // operator[] creates the entry, and its timer starts here, so a log gets this item's next
    // progress line only a full LogIntervalMs later.
    Active &active = m_active[position];
    active.text = name;
    active.sinceLine.start();
    writeLine(prefix(position) + name);
}

void BatchConsole::itemProgress(int position, const ItemProgress &progress)
{
    const auto found = m_active.find(position);
    // Progress for an item that has not started or has already finished is dropped, so it cannot
    // bring back a status entry.
    if (found == m_active.end())
        return;
    found->text = progress.text();
    // On a terminal the status line is redrawn at most once every RedrawIntervalMs; elsewhere a
    // line is written only when this item's last line is at least LogIntervalMs old, so at about
    // 60 s, 120 s and so on for a long book.
    if (m_interactive) {
        drawStatus(false);
    } else if (found->sinceLine.elapsed() >= LogIntervalMs) {
        found->sinceLine.start();
        writeLine(prefix(position) + found->text);
    }
}

void BatchConsole::itemFinished(int position, const ItemReport &report)
{
    m_active.remove(position);
    m_finished.insert(position);
    switch (report.state) {
    case ItemReport::State::Converted:
        // A book with damaged pages counts only in m_damaged, not in m_converted, so finish counts
        // it once and exitCode returns 1 for it.
        if (report.isDamaged()) {
            m_damaged.insert(position, report);
            writeLine(prefix(position) + QStringLiteral("converted with damaged pages -> ") + report.output
                + QStringLiteral(": ") + report.damageText() + noteText(report));
            break;
        }
        ++m_converted;
        writeLine(prefix(position) + QStringLiteral("converted -> ") + printableText(report.output) + noteText(report));
        break;
    case ItemReport::State::Failed:
        m_failed.insert(position, report);
        writeLine(prefix(position) + QStringLiteral("failed: ") + printableText(report.reason));
        break;
    case ItemReport::State::Stopped:
        m_stopped.insert(position, report);
        writeLine(prefix(position) + QStringLiteral("stopped"));
        break;
    }
}

void BatchConsole::runMessage(const QString &text)
{
    m_lastMessage = text;
    writeLine(printableText(text));
}

void BatchConsole::errorReport(const QString &text)
{
    QString oneLine = text;
    // CRLF is replaced first so that it turns into one space rather than two; every line break
    // becomes a space and the report stays on one line.
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    writeLine(QStringLiteral("Application Error: ") + oneLine);
}

void BatchConsole::failUnfinished(const QStringList &documents)
{
    // Each unfinished document gets the run's last message as its reason, else a fixed one.
    const QString reason
        = m_lastMessage.isEmpty() ? QStringLiteral("the run ended before it was converted") : m_lastMessage;
    // Positions are 1-based: position 1 is documents.at(0). Each failure goes through
    // itemFinished, so it is printed and counted like any other.
    for (int position = 1; position <= documents.size(); ++position) {
        if (!m_finished.contains(position))
            itemFinished(position,
                { .state = ItemReport::State::Failed, .source = documents.at(position - 1), .reason = reason });
    }
}

void BatchConsole::finish(bool stopped)
{
    clearStatus();
    std::fflush(m_progress);
    QString text = stopped ? QStringLiteral("Stopped.\n") : QStringLiteral("Done.\n");
    text += QStringLiteral("%1 converted").arg(m_converted);
    if (!m_damaged.isEmpty())
        text += QStringLiteral(", %1 with damaged pages").arg(m_damaged.size());
    text += QStringLiteral(", %1 failed").arg(failedCount(stopped));
    if (m_skipped > 0)
        text += QStringLiteral(", %1 skipped").arg(m_skipped);
    // A stop ends the items under way; the others never started.
    const int notStarted = m_total - m_converted - int(m_damaged.size()) - int(m_failed.size()) - int(m_stopped.size());
    // Example: total 12, with 5 converted, 1 damaged, 1 failed and 2 stopped, leaves 3 not
    // started; rejected and skipped documents are not subtracted.
    if (stopped && !m_stopped.isEmpty())
        text += QStringLiteral(", %1 stopped").arg(m_stopped.size());
    if (stopped && notStarted > 0)
        text += QStringLiteral(", %1 not started").arg(notStarted);
    text += u'\n';
    // Rejected inputs are listed first, then run failures in position order, since QMap::values
    // comes sorted by key.
    QList<ItemReport> failures = m_rejected;
    QMap<int, ItemReport> failed = m_failed;
    // Without a run-wide stop, each stopped item joins the failures under its own position with
    // reason StoppedAlone, matching failedCount(false).
    if (!stopped) {
        for (auto it = m_stopped.cbegin(); it != m_stopped.cend(); ++it)
            failed.insert(it.key(),
                { .state = ItemReport::State::Failed,
                    .source = it->source,
                    .output = it->output,
                    .reason = StoppedAlone });
    }
    failures << failed.values();
    if (!m_damaged.isEmpty())
        text += QStringLiteral("Damaged pages:\n");
    for (const ItemReport &report : std::as_const(m_damaged))
        text += QStringLiteral("  %1: %2\n").arg(report.source, report.damageText());
    if (!failures.isEmpty())
        text += QStringLiteral("Failed:\n");
    for (const ItemReport &failure : std::as_const(failures))
        text += QStringLiteral("  %1: %2\n").arg(printableText(failure.source), printableText(failure.reason));
    put(m_results, text);
    std::fflush(m_results);
}

int BatchConsole::failedCount(bool stopped) const
{
    // Example: 1 rejected, 2 failed and 1 stopped give 4 when the run was not stopped, and 3 when
    // it was.
    return int(m_rejected.size() + m_failed.size() + (stopped ? 0 : m_stopped.size()));
}

int BatchConsole::exitCode(bool stopped) const
{
    if (stopped)
        return 130;
    return failedCount(false) > 0 || !m_damaged.isEmpty() ? 1 : 0;
}

void BatchConsole::writeLine(const QString &line)
{
    // The status line is wiped first and then redrawn with force, past the redraw interval, so on
    // a terminal it reappears below the newest lasting line.
    clearStatus();
    put(m_progress, line + u'\n');
    std::fflush(m_progress);
    drawStatus(true);
}

// One line for every item under way; cut to the terminal's width, as a
// wrapped line could not be redrawn in place.
void BatchConsole::drawStatus(bool force)
{
    // Logs and pipes never get a status line, and nothing is drawn while no item is under way.
    if (!m_interactive || m_active.isEmpty())
        return;
    if (!force && m_sinceDraw.elapsed() < RedrawIntervalMs)
        return;
    m_sinceDraw.start();
    QStringList parts;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it)
        parts << prefix(it.key()) + it->text;
    // Cut one column short of the width: 80 columns give at most 79 characters.
    const QString status = parts.join(QStringLiteral("  ")).left(lineWidth() - 1);
    const qsizetype width = status.size();
    // If the old line was longer, say 50 characters against 30 now, 20 spaces cover its tail, and
    // the second write puts the cursor back just after the new text.
    put(m_progress, u'\r' + status + QString(qMax<qsizetype>(0, m_shownWidth - width), u' '));
    if (m_shownWidth > width)
        put(m_progress, u'\r' + status);
    std::fflush(m_progress);
    m_shownWidth = width;
}

void BatchConsole::clearStatus()
{
    if (m_shownWidth == 0)
        return;
    put(m_progress, u'\r' + QString(m_shownWidth, u' ') + u'\r');
    m_shownWidth = 0;
}

int BatchConsole::lineWidth() const
{
#ifndef Q_OS_WIN
    struct winsize size { };
    // A failed query, or a width of 10 columns or fewer, falls back to FallbackWidth.
    if (ioctl(fileno(m_progress), TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
        return size.ws_col;
#endif
    return FallbackWidth;
}

/*
 * Reads one tool's output while it runs and explains the tool's end afterwards. For the image
 * converter, parsed lines set the page count, written pages, reflow mapping and damaged pages, and
 * drive the progress callback; for calibre, percent lines drive it. Error lines of any tool are
 * kept in a window of the last few. After the run, succeeded and failureReason read this state
 * together with the stall and overrun flags that the waiting code sets.
 */
#include "convert/toollistener.h"

#include "protocol/djvuconvertoutput.h"

#include <QRegularExpression>

namespace {

// Enough to hold the end of a Python traceback.
constexpr qsizetype KeptErrorLines = 40;

QString toolTitle(ToolListener::Tool tool)
{
    // Phrases a failure as its effect on the book; failureReason puts it before a detail or an
    // exit code.
    switch (tool) {
    case ToolListener::Tool::ImageConverter:
        return QStringLiteral("the pages could not be read");
    case ToolListener::Tool::Outline:
        return QStringLiteral("the table of contents could not be added");
    case ToolListener::Tool::PdfMaker:
        return QStringLiteral("the PDF could not be made");
    case ToolListener::Tool::BookMaker:
        return QStringLiteral("calibre could not make the book");
    }
    return {};
}

// The name a user finds in the process list.
QString toolName(ToolListener::Tool tool)
{
    switch (tool) {
    case ToolListener::Tool::ImageConverter:
        return QStringLiteral("DjVuConvert");
    case ToolListener::Tool::Outline:
        return QStringLiteral("PdfOutline");
    case ToolListener::Tool::PdfMaker:
        return QStringLiteral("tiff2pdf");
    case ToolListener::Tool::BookMaker:
        return QStringLiteral("calibre's ebook-convert");
    }
    return {};
}

// "10 minutes", "90 seconds", "1 second".
QString durationText(std::chrono::milliseconds duration)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    // Whole minutes read as minutes and anything else as seconds: 600000 ms gives "10 minutes",
    // while 90000 ms gives "90 seconds", since 90 is no multiple of 60.
    if (seconds >= 60 && seconds % 60 == 0)
        return seconds == 60 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(seconds / 60);
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

// Our tools and tiff2pdf start their lines with their own name.
QString withoutToolName(QString line)
{
    // Only a leading name is removed, with or without ".exe": "tiff2pdf.exe: bad header" becomes
    // "bad header".
    static const QRegularExpression prefix(
        QStringLiteral("^(DjVuConvert|PdfOutline|tiff2pdf|ebook-convert\\.exe)(\\.exe)?: "));
    return line.remove(prefix);
}

} // namespace

ToolListener::ToolListener(Tool tool, std::function<void(const ItemProgress &)> progress, QString document)
    : m_tool(tool)
    , m_document(std::move(document))
    , m_progress(std::move(progress))
{
}

void ToolListener::outputLine(const QString &line)
{
    if (m_tool == Tool::ImageConverter) {
        const std::optional<DjVuConvertLine> said = parseDjVuConvertLine(line.toStdString());
        if (!said)
            return;
        switch (said->kind) {
        case DjVuConvertLine::Kind::PageDone:
            m_pageCount = said->pageCount;
            m_progress({ ItemProgress::Stage::Pages, said->number, m_pageCount });
            break;
        case DjVuConvertLine::Kind::Recognising:
            m_progress({ ItemProgress::Stage::Recognising, said->number, said->pageCount });
            break;
        case DjVuConvertLine::Kind::BookPage:
            // The progress lines came first: pages beyond the document's
            // are no page of it.
            m_reflowed = true;
            // With a page count of 300, a book page said to hold sources 299 to 302 marks only 299
            // and 300. Before any PageDone line the count is 0, so nothing is marked.
            for (int source = qMax(said->firstSource, 1); source <= qMin(said->lastSource, m_pageCount); ++source)
                m_sourcesShown.insert(source);
            break;
        case DjVuConvertLine::Kind::PagesWritten:
            m_writtenPages = said->number;
            break;
        case DjVuConvertLine::Kind::DamagedPage:
            m_damagedPages.append(said->number);
            // Every damaged page is kept, but each reason only once, so damage() joins distinct
            // reasons.
            if (const QString reason = QString::fromStdString(said->reason); !m_damageReasons.contains(reason))
                m_damageReasons.append(reason);
            break;
        }
    } else if (m_tool == Tool::BookMaker) {
        // calibre's own progress: "34% Converting input to HTML..."
        static const QRegularExpression percent(QStringLiteral("^(\\d{1,3})% "));
        const QRegularExpressionMatch match = percent.match(line);
        if (match.hasMatch())
            m_progress({ ItemProgress::Stage::Book, qMin(match.captured(1).toInt(), 100), 100 });
    }
}

void ToolListener::errorLine(const QString &line)
{
    if (line.isEmpty())
        return;
    m_errors.append(line);
    // Only the last KeptErrorLines lines stay; empty lines are dropped earlier so they never push
    // useful lines out.
    if (m_errors.size() > KeptErrorLines)
        m_errors.removeFirst();
}

// The line that says what went wrong: the last one that is not part of a
// traceback's frames (those are indented or introduce the traceback).
QString ToolListener::lastMeaningfulLine() const
{
    for (qsizetype i = m_errors.size() - 1; i >= 0; --i) {
        const QString &line = m_errors.at(i);
        if (line.startsWith(u' ') || line.startsWith(u'\t') || line.startsWith(QLatin1String("Traceback"))
            || line.startsWith(QLatin1String("File \"")))
            continue;
        QString said = withoutToolName(line);
        // "DjVuConvert: book.djvu: [1-15109] Corrupted IFF file" loses the tool's name, then the
        // document's name (when m_document is "book.djvu"), then the code, and ends as "Corrupted
        // IFF file".
        if (!m_document.isEmpty() && said.startsWith(m_document + QStringLiteral(": ")))
            said.remove(0, m_document.size() + 2);
        // DjVuLibre numbers its messages ("[1-15109] Corrupted IFF file").
        static const QRegularExpression code(QStringLiteral("\\[\\d+-\\d+\\] "));
        return said.remove(code);
    }
    return {};
}

bool ToolListener::succeeded(int exitCode) const
{
    // Exit DamagedPages counts as success only when damaged-page lines were actually seen; without
    // them that code fails.
    return exitCode == 0
        || (m_tool == Tool::ImageConverter && exitCode == int(DjVuConvertExit::DamagedPages)
            && !m_damagedPages.isEmpty());
}

QString ToolListener::failureReason(int exitCode) const
{
    // Checks run from most to least specific: a stop by the waiting code, a full disk, missing
    // calibre, a failed start, the tool's own words, a signal, and last the bare exit code.
    if (m_overran)
        return toolName(m_tool)
            + QStringLiteral(" made no progress for %1 and was ended").arg(durationText(m_progressLimit));
    if (m_stalled)
        return toolName(m_tool) + QStringLiteral(" stopped making progress");
    const QString said = m_errors.join(u'\n');
    if (said.contains(QLatin1String("No space left on device")) || said.contains(QLatin1String("Disk quota exceeded")))
        return m_workFolder.isEmpty() ? QStringLiteral("the disk is full")
                                      : QStringLiteral("the work folder %1 is full").arg(m_workFolder);
    if (m_tool == Tool::BookMaker && said.contains(QLatin1String("cannot start ebook-convert")))
        return QStringLiteral("calibre is not installed");
    if (exitCode < 0)
        return toolTitle(m_tool) + QStringLiteral(": the tool could not be started");
    QString detail = lastMeaningfulLine();
    // A Python exception's line reads "SomeError: what happened".
    static const QRegularExpression exception(QStringLiteral("^[A-Za-z_.]*(Error|Exception): "));
    detail.remove(exception);
    if (!detail.isEmpty())
        return m_tool == Tool::ImageConverter ? detail : toolTitle(m_tool) + QStringLiteral(": ") + detail;
    if (exitCode > 128)
        return toolTitle(m_tool) + QStringLiteral(": the tool was ended by signal %1").arg(exitCode - 128);
    return toolTitle(m_tool) + QStringLiteral(" (exit code %1)").arg(exitCode);
}

QList<int> ToolListener::missingSourcePages() const
{
    QList<int> missing;
    // Pages run from 1 to the announced count, so with no count yet the list is empty.
    for (int page = 1; page <= m_pageCount; ++page) {
        if (!m_sourcesShown.contains(page))
            missing << page;
    }
    return missing;
}

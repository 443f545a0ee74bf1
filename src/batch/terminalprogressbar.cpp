/*
 * Shows the run's progress on a stream in one of two ways. On a terminal it redraws one line in
 * place with a carriage return; anywhere else it writes one log line per new status. Both setValue
 * and setText store their value and redraw. finishLine ends a line that was left open.
 */
#include "batch/terminalprogressbar.h"

#ifdef Q_OS_WIN
#include <io.h>
// These map the Windows names onto the POSIX calls, so the constructor reads the same on every
// platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

constexpr int BarWidth = 30;
constexpr int LineWidth = 100;

const QString WaitingCounter = QStringLiteral("Please wait.. ");

// The status without the runner's growing counter: what a log line shows.
QString statusOf(const QString &text)
{
    // For example, "Converting, Please wait.. 12" gives "Converting".
    const qsizetype counter = text.indexOf(WaitingCounter);
    if (counter < 0)
        return text;
    QString status = text.left(counter);
    if (status.endsWith(QStringLiteral(", ")))
        status.chop(2);
    return status;
}

} // namespace

TerminalProgressBar::TerminalProgressBar(std::FILE *stream)
    : m_stream(stream)
    , m_interactive(isatty(fileno(stream)))
{
}

void TerminalProgressBar::setValue(int value)
{
    m_value = value;
    draw();
}

void TerminalProgressBar::setText(const QString &text)
{
    m_text = text;
    draw();
}

QString TerminalProgressBar::barLine() const
{
    const int shown = qBound(0, m_value, 100);
    // For example, a value of 50 fills 15 of the 30 cells. Values outside 0 to 100 are clamped
    // first.
    const int filled = shown * BarWidth / 100;
    return QStringLiteral("[%1%2] %3% ").arg(QString(filled, u'#'), QString(BarWidth - filled, u'.')).arg(shown, 3);
}

void TerminalProgressBar::draw()
{
    if (m_interactive) {
        // Padding to the full width makes a shorter text overwrite what is left of a longer
        // previous one.
        const QString line = (barLine() + m_text).left(LineWidth).leftJustified(LineWidth);
        std::fprintf(m_stream, "\r%s", line.toLocal8Bit().constData());
        std::fflush(m_stream);
        m_lineOpen = true;
        return;
    }
    const QString status = statusOf(m_text);
    // This skips repeated statuses and the initial placeholder text.
    if (status == m_lastLogged || status == QLatin1String("Progress Bar"))
        return;
    m_lastLogged = status;
    std::fprintf(m_stream, "%s%s\n", barLine().toLocal8Bit().constData(), status.toLocal8Bit().constData());
    std::fflush(m_stream);
}

void TerminalProgressBar::finishLine()
{
    if (m_lineOpen)
        std::fputc('\n', m_stream);
    m_lineOpen = false;
}

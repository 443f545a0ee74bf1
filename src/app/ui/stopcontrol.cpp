/*
 * Shows a Stop button over the right end of a progress bar while a run goes, narrowing the bar to
 * make room and restoring it afterwards. A click on the button and Esc in the button's window both
 * call the given stop function. setRunning drives both the layout and whether Esc is live.
 */
#include "app/ui/stopcontrol.h"

#include <QPushButton>
#include <QShortcut>

namespace {
constexpr int ButtonWidth = 80;
constexpr int Gap = 4;
} // namespace

// Parenting this object to the button ties its life to the button's.
StopControl::StopControl(QPushButton *button, QWidget *bar, std::function<void()> stop)
    : QObject(button)
    , m_button(button)
    , m_bar(bar)
    , m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), button->window()))
    , m_barGeometry(bar->geometry())
    , m_stop(std::move(stop))
{
    m_button->setToolTip(QStringLiteral("Stop converting (Esc): the file being converted is left as it was, "
                                        "the books made so far are kept"));
    m_button->hide();
    m_escape->setContext(Qt::WindowShortcut);
    // Esc stays inactive until a run starts.
    m_escape->setEnabled(false);
    connect(m_button, &QPushButton::clicked, this, [this] { m_stop(); });
    connect(m_escape, &QShortcut::activated, this, [this] { m_stop(); });
}

void StopControl::setRunning(bool running)
{
    // A repeated value returns here, so the bar is never narrowed twice or restored from a
    // rectangle taken mid-run.
    if (running == m_running)
        return;
    m_running = running;
    m_escape->setEnabled(running);
    if (running) {
        // Taken afresh at each start, so a bar moved while idle goes back to where it stood when
        // this run began.
        m_barGeometry = m_bar->geometry();
        m_bar->setGeometry(m_barGeometry.adjusted(0, 0, -(ButtonWidth + Gap), 0));
        // Example: a bar spanning x 10 to 409 (width 400) shrinks by 84, so its right edge moves
        // to 325. The button starts at 409 + 1 - 80 = 330 and covers 330 to 409, leaving pixels
        // 326 to 329 as the 4-pixel gap.
        m_button->setGeometry(
            m_barGeometry.right() + 1 - ButtonWidth, m_barGeometry.top(), ButtonWidth, m_barGeometry.height());
        m_button->show();
        m_button->raise();
    } else {
        m_button->hide();
        m_bar->setGeometry(m_barGeometry);
    }
}

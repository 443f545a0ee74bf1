#pragma once

#include <QObject>
#include <QRect>

#include <functional>

class QPushButton;
class QShortcut;
class QWidget;

// The Stop button of a run. While a run goes it stands at the right end of
// the progress bar, which gives up that much of its width and takes it back
// when the run ends, so the bar keeps its place and size when idle; Esc in
// the window presses it.
class StopControl : public QObject {
    Q_OBJECT
public:
    StopControl(QPushButton *button, QWidget *bar, std::function<void()> stop);

    void setRunning(bool running);
    bool isRunning() const { return m_running; }

private:
    QPushButton *m_button;
    QWidget *m_bar;
    QShortcut *m_escape;
    QRect m_barGeometry;
    std::function<void()> m_stop;
    bool m_running = false;
};

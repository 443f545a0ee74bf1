#pragma once

#include "convert/progressbar.h"

#include <cstdio>

// The run's progress bar drawn on a terminal: one line redrawn in place, a
// bar and the bar's text. When the stream is not a terminal (a log file, a
// pipe), each new status is written on a line of its own instead, and the
// runner's waiting counter is left out so the log stays short.
class TerminalProgressBar : public ProgressBar {
public:
    explicit TerminalProgressBar(std::FILE *stream);

    int value() const override { return m_value; }
    void setValue(int value) override;
    QString text() const override { return m_text; }
    void setText(const QString &text) override;

    // Ends the redrawn line so that later output starts on a fresh one.
    void finishLine();

private:
    void draw();
    QString barLine() const;

    std::FILE *m_stream;
    bool m_interactive;
    bool m_lineOpen = false;
    int m_value = 0;
    QString m_text = QStringLiteral("Progress Bar");
    QString m_lastLogged;
};

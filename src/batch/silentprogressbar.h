#pragma once

#include "convert/progressbar.h"

// The run's own bar, kept and never shown: its texts are the window's
// ("Progress Bar", "Please wait.. 12"), which say nothing on a terminal.
// The batch command shows each item's progress from the run's item reports
// instead.
class SilentProgressBar : public ProgressBar {
public:
    int value() const override { return m_value; }
    void setValue(int value) override { m_value = value; }
    QString text() const override { return m_text; }
    void setText(const QString &text) override { m_text = text; }

private:
    int m_value = 0;
    QString m_text;
};

#pragma once

#include "convert/progressbar.h"

#include <QProgressBar>

// The window's progress bar: a percentage with a free text on the bar. It
// remembers values beyond 100, which a long last tool can produce, and shows
// them as a full bar.
class TextProgressBar : public QProgressBar, public ProgressBar {
    Q_OBJECT
public:
    explicit TextProgressBar(QWidget *parent = nullptr);

    int value() const override { return m_value; }
    void setValue(int value) override;
    QString text() const override { return m_text; }
    void setText(const QString &text) override;

private:
    int m_value = 0;
    QString m_text;
};

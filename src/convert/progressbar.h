#pragma once

#include <QString>

// The progress bar a run drives: a value (0 to 100 at rest, possibly above
// while a long tool runs) and a text shown on the bar. The window and the
// batch command each provide one.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;

    virtual int value() const = 0;
    virtual void setValue(int value) = 0;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};

#include "app/ui/textprogressbar.h"

#include <algorithm>

TextProgressBar::TextProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    QProgressBar::setValue(0);
}

void TextProgressBar::setValue(int value)
{
    m_value = value;
    QProgressBar::setValue(std::clamp(value, 0, 100));
}

void TextProgressBar::setText(const QString &text)
{
    m_text = text;
    // The format string treats "%" specially; double it so file names show as they are.
    setFormat(QString(text).replace(u'%', QStringLiteral("%%")));
}

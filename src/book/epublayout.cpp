#include "book/epublayout.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Monospace fonts advance every letter by 0.6 em, East Asian wide letters
// by twice that: the one thing known about a reader's fonts.
constexpr double kAdvance = 0.6;

double columns(const QString &text)
{
    double count = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue;
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
            || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFF60) || c.isHighSurrogate();
        count += wide ? 2 : 1;
    }
    return count;
}

} // namespace

namespace EpubLayout {

QString placedBoxStyle(const QRect &box)
{
    return QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px")
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

QRect placedBox(const QString &style)
{
    static const QRegularExpression property(
        QStringLiteral("(?:^|;)\\s*(left|top|width|height)\\s*:\\s*(-?\\d+(?:\\.\\d+)?)px\\s*(?=;|$)"));
    QHash<QString, int> found;
    for (const QRegularExpressionMatch &match : property.globalMatch(style))
        found.insert(match.captured(1), qRound(match.captured(2).toDouble()));
    if (found.size() < 4)
        return {};
    return QRect(found.value(QStringLiteral("left")), found.value(QStringLiteral("top")),
        found.value(QStringLiteral("width")), found.value(QStringLiteral("height")));
}

QString placedWordText(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            c = u' ';
    }
    return text.simplified();
}

// The text is invisible; its size decides where a reader draws a selection
// or a search hit and where a word can be tapped, so it should cover the
// word. Its height follows the line (a word's own box is as high as its
// letters reach); the letter spacing stretches or narrows it to the word's
// width.
QString placedWordStyle(const QRect &box, const QString &text)
{
    const int size = std::max(1, int(std::lround(box.height() * 0.8)));
    const double letters = std::max(1.0, columns(text));
    const double spacing = (box.width() - letters * kAdvance * size) / letters;
    return EpubLayout::placedBoxStyle(box)
        + QStringLiteral(";font-size:%1px;line-height:%2px;letter-spacing:%3px")
              .arg(size)
              .arg(box.height())
              .arg(QString::number(spacing, 'f', 2));
}

} // namespace EpubLayout

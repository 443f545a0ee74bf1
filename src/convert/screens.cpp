/*
 * Holds the fixed table of common e-reader screens and turns a user's text into a screen size.
 * screenFromText tries a table key first, then a reader id, then a typed WIDTHxHEIGHT. A text that
 * is both a key and a reader id therefore gets the table's size.
 */
#include "convert/screens.h"

#include "convert/readers.h"

namespace {

ScreenChoice screen(const char *key, const char *inches, int width, int height)
{
    // The long name and the short label are built from the same diagonal and pixel counts, so they
    // never disagree: ("6", 1072, 1448) gives "6-inch screen (1072 × 1448)" and '6" 1072×1448'.
    const QString inchText = QString::fromLatin1(inches);
    return { QString::fromLatin1(key), QStringLiteral("%1-inch screen (%2 × %3)").arg(inchText).arg(width).arg(height),
        QStringLiteral("%1\" %2×%3").arg(inchText).arg(width).arg(height), QSize(width, height) };
}

// A plain decimal number of at most five digits, no sign.
std::optional<int> side(QStringView text)
{
    const QStringView digits = text.trimmed();
    // Capping the text at five digits keeps the value at 99999 or less, so the loop cannot
    // overflow an int; the range check below then narrows it.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < MinScreenSide || value > MaxScreenSide)
        return std::nullopt;
    return value;
}

} // namespace

const QList<ScreenChoice> &commonScreens()
{
    // The older 6-inch panels keep their resolution in the key, because the
    // plain "6in" is the current 300 ppi panel most readers sold now have.
    static const QList<ScreenChoice> screens {
        screen("6in-600", "6", 600, 800),
        screen("6in-758", "6", 758, 1024),
        screen("6in", "6", 1072, 1448),
        screen("6.8in", "6.8", 1236, 1648),
        screen("7in", "7", 1264, 1680),
        screen("7.8in", "7.8", 1404, 1872),
        screen("10.2in", "10.2", 1860, 2480),
        screen("10.3in", "10.3", 1404, 1872),
    };
    return screens;
}

std::optional<ScreenChoice> screenByKey(QStringView key)
{
    const QStringView wanted = key.trimmed();
    for (const ScreenChoice &choice : commonScreens()) {
        if (wanted.compare(choice.key, Qt::CaseInsensitive) == 0)
            return choice;
    }
    return std::nullopt;
}

std::optional<QSize> parseScreenSize(QStringView text)
{
    qsizetype cross = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'x' || c == u'X' || c == u'×') {
            // A second separator makes the text no size at all, so "1x2x3" is refused rather than
            // split at either cross.
            if (cross >= 0)
                return std::nullopt;
            cross = i;
        }
    }
    if (cross < 0)
        return std::nullopt;
    const std::optional<int> width = side(text.left(cross));
    // side trims each part, so " 1072 x 1448 " gives 1072 by 1448; an empty side, as in "x1448",
    // fails.
    const std::optional<int> height = side(text.mid(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return QSize(*width, *height);
}

std::optional<QSize> screenFromText(QStringView text)
{
    if (const std::optional<ScreenChoice> choice = screenByKey(text))
        return choice->size;
    if (const std::optional<EReader> reader = readerById(text))
        return reader->screen;
    return parseScreenSize(text);
}

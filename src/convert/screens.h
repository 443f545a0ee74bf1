#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

// An e-reader screen pages can be fitted to. Named by what the screen is,
// never by a brand: readers of many makers share the same panels.
struct ScreenChoice {
    // Stable across versions: the command line and the settings store it.
    QString key; // "6in"
    // The screen's full name: "6-inch screen (1072 × 1448)".
    QString text;
    // The same in short, for a box too narrow for whole names: '6" 1072×1448'.
    // Three screens are 6-inch and two share 1404 × 1872, so the diagonal
    // leads and the width follows at once: the first characters tell every
    // screen apart however little of the label shows.
    QString label;
    // Portrait, in pixels.
    QSize size;
};

// The common e-reader screens, smallest first.
const QList<ScreenChoice> &commonScreens();

// The screen with this key, letter case ignored; nothing for another text.
std::optional<ScreenChoice> screenByKey(QStringView key);

// The smallest and largest side a typed screen size may have, in pixels:
// anything outside is a typing error rather than a screen.
constexpr int MinScreenSide = 100;
constexpr int MaxScreenSide = 10000;

// A screen size typed as "WIDTHxHEIGHT" ("1072x1448", also with "X" or "×"
// and spaces around the numbers); nothing when it is not one or a side lies
// outside MinScreenSide to MaxScreenSide.
std::optional<QSize> parseScreenSize(QStringView text);

// A key of the table, a reader's id (convert/readers.h) or a typed size, as
// --device and the settings take it.
std::optional<QSize> screenFromText(QStringView text);

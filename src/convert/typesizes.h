#pragma once

#include "protocol/djvuconvertoptions.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

// How large the type of a scanned book is on the reader: the x-height of the
// book's pages relative to that of the page fitted to the same screen. 0
// keeps the pages as they were scanned; anything larger reflows their words
// into pages of the screen (DjVuConvert's /reflow=).
struct TypeSize {
    QString label; // "Larger", as the window shows it
    double scale = 0;
};

// "As scanned", then the larger sizes, smallest first.
const QList<TypeSize> &typeSizes();

// What --reflow alone gives, "Larger": about the x-height of a book's print
// read at arm's length on a 6-inch screen.
constexpr double DefaultTypeScale = 1.6;
// What a scale typed for --type-scale may be: what the image converter takes.
constexpr double SmallestTypeScale = SmallestReflow;
constexpr double LargestTypeScale = LargestReflow;

// A scale typed as a decimal number ("1.8", with "." as its point) within
// SmallestTypeScale to LargestTypeScale; nothing otherwise.
std::optional<double> parseTypeScale(QStringView text);
// The scale as DjVuConvert and the settings take it: "1.6".
QString typeScaleText(double scale);

// Reflowed pages need a screen: the chosen one, or, with pages left as
// large as the format allows, the most common reader's 6-inch screen.
QSize reflowScreen(const QSize &chosen);

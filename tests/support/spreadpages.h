#pragma once

#include "support/scanpages.h"

#include <QString>

// Scans of books opened flat: two pages side by side in one landscape
// picture, and landscape pages that are one page (wide tables), drawn as
// bitonal scans for ScanPages::makeScanDjVu. Each block of print is lines
// of bars, 14 pixels high every 34.
namespace SpreadPages {

// Two book pages of 1000 x 1400 scanned open, 2000 x 1400 in all, a gutter
// of 360 pixels between their text blocks, which start at 180 and 1180.
ScanPages::ScanPage spread();
// A wide table, 2000 x 1400, its rules running through the middle.
ScanPages::ScanPage ruledTable();
// A wide table without rules: four columns 30 pixels apart, the middle gap
// as narrow as the others.
ScanPages::ScanPage columnTable();
// One book page of 1000 x 1400.
ScanPages::ScanPage portraitPage();

} // namespace SpreadPages

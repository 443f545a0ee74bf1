#pragma once

#include <QString>
#include <QStringView>

// The one rule by which every way in tells a DjVu document by its name: Add
// All, a dropped folder, a folder on the command line, quarvel-convert and
// the file dialog all take names that end in ".djvu" or ".djv", in any
// letter case.
bool isDocumentName(QStringView name);

// The listing pattern that finds every such name (and a few more, which
// isDocumentName then leaves out).
inline const QString DocumentListingPattern = QStringLiteral("*.djv*");

// The file dialog's filter for the same names; the dialogs match it in any
// letter case.
inline const QString DocumentDialogFilter = QStringLiteral("DjVu Files (*.djvu *.djv)");

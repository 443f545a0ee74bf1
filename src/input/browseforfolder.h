#pragma once

#include <QString>

class Dialogs;

// The title both folder-browse buttons pass.
inline const QString BrowseFolderTitle = QStringLiteral("Please select folder:");

// Shows the folder browser opened at the start folder (an empty start folder
// selects nothing). Returns the chosen folder, or an empty string when the
// user cancelled. Texts end at their first NUL, as the platform's do.
QString BrowseForFolder(Dialogs &dialogs, const QString &title, const QString &startFolder);

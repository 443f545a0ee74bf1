#pragma once

#include <QString>
#include <QStringList>

class PacedYield;

// The names (no folder) of the files in one folder that match a wildcard
// pattern, in the file system's listing order. The pattern follows the
// classic rules: "*" and "?" wildcards, letter case ignored, and a trailing
// ".*" also matching names without an extension, so "*.*" matches every
// file. Hidden and system files are included, folders are not, and a name is
// kept only when IsExistingFile holds for it. A folder that cannot be read
// gives no names.
// With pace, the listing yields to the window through it as it reads a large
// folder, and ends early with what it found when the window is closing.
QStringList ListFiles(const QString &folder, const QString &pattern, PacedYield *pace = nullptr);

// The pattern match of ListFiles on its own.
bool MatchesWildcard(QStringView name, QStringView pattern);

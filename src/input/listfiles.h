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
// With refused, the names that match but fail the probe (a file that cannot
// be read, a FIFO, a device, a link to such or to nothing) are handed there,
// so that a scan can name them; links to folders are not among them.
QStringList ListFiles(
    const QString &folder, const QString &pattern, PacedYield *pace = nullptr, QStringList *refused = nullptr);

// The pattern match of ListFiles on its own.
bool MatchesWildcard(QStringView name, QStringView pattern);

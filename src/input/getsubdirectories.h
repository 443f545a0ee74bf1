#pragma once

#include <QStringList>

class ErrorReporter;

// Appends to the folder list every folder below its entries, breadth-first:
// first the folders one level down (in the order of their parents, and
// within a parent in the file system's listing order), then two levels down,
// and so on, one call per level when recurse is true. Every entry ends with
// the path separator.
//
// Not entered: paths of 260 characters or more, hidden system folders
// (attribute value 22 or 1046) other than a root; not listed: hidden system
// folders, names of 260 characters or more, names with unsafe characters or
// "?", "." and "..". An entry whose subfolders cannot be listed because it is
// unreadable or gone is removed, and so is one that leads to a folder the
// scan has entered already (through a link), so link loops end at once.
//
// Yields at the points the window expects (before each folder is examined,
// once per subfolder listed and once per folder moved into the list), paced:
// the first yield reaches the event loop, later ones only every few
// milliseconds. Other errors are shown through the reporter and the scan goes
// on.
//
// With unopened, the entries removed because they could not be read (not
// those that are gone) are handed there, so that a scan can name them.
void GetSubDirectories2016(
    QStringList &folders, bool recurse, ErrorReporter &reporter, QStringList *unopened = nullptr);

#pragma once

#include <QString>
#include <QStringList>

// What a folder listing tells about an entry without asking the file system
// again: a folder (links to folders included), or anything else.
enum class EntryKind { Folder, Other };

// The names of one folder's entries of one kind, in the file system's own
// order; "." and ".." come with the folders where the platform lists them.
// Raises RuntimeError 70 (permission denied) when the folder cannot be read
// and 76 (path not found) when it is missing or not a folder.
QStringList readFolderEntries(const QString &folder, EntryKind kind);

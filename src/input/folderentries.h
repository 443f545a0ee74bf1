#pragma once

#include <QString>

#include <functional>

// What a folder listing tells about an entry without asking the file system
// again: a folder (links to folders included), or anything else.
enum class EntryKind { Folder, Other };

// Visits the entries of one folder in the file system's own order; "." and
// ".." are passed on where the platform lists them. Raises RuntimeError 70
// (permission denied) when the folder cannot be read and 76 (path not found)
// when it is missing or not a folder.
void readFolderEntries(const QString &folder, const std::function<void(const QString &name, EntryKind kind)> &visit);

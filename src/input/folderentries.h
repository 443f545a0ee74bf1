#pragma once

#include "input/folderidentity.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a folder listing tells about an entry without asking the file system
// again: a folder (links to folders included), or anything else.
enum class EntryKind { Folder, Other };

// The names of one folder's entries of one kind, in the file system's own
// order; "." and ".." come with the folders where the platform lists them.
// Raises RuntimeError 70 (permission denied) when the folder cannot be read
// and 76 (path not found) when it is missing or not a folder. When asked,
// also tells which folder was read (nullopt when the platform cannot say).
QStringList readFolderEntries(const QString &folder, EntryKind kind, std::optional<FolderIdentity> *identity = nullptr);

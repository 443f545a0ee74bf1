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

// A folder the scan is about to enter, opened when it is met: the test that
// it exists and the listing of its entries then cost one lookup of its path
// instead of two. Where the platform cannot hold it open, both go by path.
class ScannedFolder {
public:
    explicit ScannedFolder(const QString &folder);
    ~ScannedFolder();
    ScannedFolder(const ScannedFolder &) = delete;
    ScannedFolder &operator=(const ScannedFolder &) = delete;

    // FolderExists for the folder.
    bool exists() const;
    // readFolderEntries for the folder; at most once.
    QStringList entries(EntryKind kind, std::optional<FolderIdentity> *identity);

private:
    QString m_folder;
    int m_descriptor = -1;
};

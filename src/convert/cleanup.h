#pragma once

#include <QString>

// Deletions of the work folder and of old results. None of them ever shows a
// message. A symbolic link is removed as a link: its target is never touched.

// Yields once, then deletes the file; a failed plain delete is retried by
// ForceDeleteFile. Every failure is ignored: the file just stays.
void DeleteFileQuiet(const QString &path);

// Deletes the file even when it is read-only; raises RuntimeError on failure.
void ForceDeleteFile(const QString &path);

// Removes the folder with everything under it, whatever the attributes of its
// entries. A missing path, a file or a link to a folder is left alone.
// Errors while reading or setting attributes reach the caller.
void RemoveFolderTree(const QString &folder);

// Removes the folder when it is empty; ignores every failure.
void RemoveFolderQuiet(const QString &folder);

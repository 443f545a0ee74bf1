#pragma once

#include <QString>
#include <QStringList>

class FileList;

// Appends the DjVu documents (by documentnames.h's rule) of every folder of a
// folder list (entries ending with the path separator, as
// GetSubDirectories2016 leaves them), folder by folder in list order. Skipped: names starting with
// "~", files that cannot be opened, files whose attribute value is exactly
// hidden and archive (temporary files and writable dot-files), and the page
// files of a multi-file document whose index the folder lists
// (indirectdocuments.h).
// Each path is appended after CollapseBackslashes. Yields to the window as
// the folder scan does and ends early when the window is closing.
//
// What the scan met but cannot take is appended too, so that the run names
// each with its reason and counts it as failed instead of passing over it in
// silence: document names the probe refused (a file that cannot be read, a
// FIFO, a device, a link to such), after the files of their folder, and at
// the end the folders GetSubDirectories2016 could not open.
void AppendFolderDocuments(FileList &list, const QStringList &folders, const QStringList &unopenedFolders = {});

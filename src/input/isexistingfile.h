#pragma once

#include <QString>

// True when the path names a regular file that can be opened. Folders, FIFOs,
// devices, dangling links and names the file system cannot take give false;
// the probe never blocks and never raises.
bool IsExistingFile(const QString &path);

#ifndef Q_OS_WIN
// IsExistingFile for one entry of an open folder (a descriptor, or AT_FDCWD
// for a path), looked up relative to it so that the folder's own path is not
// walked again for every file. listedType is the entry's dirent type: an
// entry listed as a regular file needs no lookup before it is opened.
bool isExistingFileAt(int folder, const char *name, unsigned char listedType);
#endif

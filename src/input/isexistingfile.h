#pragma once

#include <QString>

// True when the path names a regular file that can be opened. Folders, FIFOs,
// devices, dangling links and names the file system cannot take give false;
// the probe never blocks and never raises.
bool IsExistingFile(const QString &path);

#pragma once

#include <QString>

// The folder a conversion run deploys its tools into and keeps its
// intermediates in. It is the TEMP variable exactly as read when that names a
// folder that belongs to the user and that no one else may write to, so that
// no other user can plant or swap a tool the program then runs. Otherwise it is
// a private folder of the user's (mode 0700) that is created on demand.
// Raises RuntimeError 76 (path not found) when neither can be had.
QString workFolder();

// The private folder alone, created when missing.
QString privateWorkFolder();

// True when the path names a folder, not a link, that belongs to the user and
// is writable by nobody else.
bool isPrivateFolder(const QString &path);

#pragma once

#include <string>

// A folder under the target folder, as the file calls need it. POSIX works
// relative to an open handle, so no step between the target folder and a
// file can be swapped for a link once it was checked; the plain Windows API
// has no handle-relative calls and goes by the checked path.
#ifdef _WIN32
using FolderRef = std::wstring; // absolute, in the "\\?\" form

// Entry names arrive as UTF-8, the caller's paths in the ANSI code page.
std::wstring widen(const std::string &text, unsigned codePage);
#else
using FolderRef = int;
#endif

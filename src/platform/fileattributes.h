#pragma once

#include <QString>

#include <optional>

// File attributes as the classic Windows bit word. On POSIX they are derived:
// directory from stat, read-only when the user cannot write, hidden for a
// name starting with ".", archive for every regular file, reparse point for a
// symbolic link, system never.
namespace FileAttribute {
constexpr int Normal = 0;
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
constexpr int ReparsePoint = 1024;
} // namespace FileAttribute

// The attributes of a path; nullopt when they cannot be read (missing path,
// empty text, a name the file system cannot take).
std::optional<int> readFileAttributes(const QString &path);

// As readFileAttributes, but a failure raises RuntimeError 53 (file not found).
int GetAttr(const QString &path);

// Sets the read-only, hidden and system bits the platform can carry (on
// POSIX: read-only only); raises RuntimeError when the path cannot be changed.
void SetAttr(const QString &path, int attributes);

// True when the path names an existing file or folder. Never raises.
bool PathExists(const QString &path);

// True when the path's attributes include the directory bit. Never raises.
bool FolderExists(const QString &path);

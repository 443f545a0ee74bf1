#pragma once

#include <QString>

// The finished book is made inside the run folder and only then copied into
// the destination: under a temporary name that is created afresh (a link or
// file planted there makes the copy fail, it is never followed), then renamed
// over the final name in one step. A failed conversion or copy thus never
// costs the user the result of an earlier run, and leaves no temporary name.

// Why the output path cannot take a result, checked before any work:
// "a folder has the result's name", "the destination is not writable", ...;
// empty when it can.
QString outputProblem(const QString &outputPath);

// Copies the book to the output path as above. Empty on success, otherwise
// the reason in plain words ("the disk is full", ...).
QString deliverBook(const QString &bookPath, const QString &outputPath);

// A regular file that a tool has left at the path (not a folder, not a link).
bool isToolOutput(const QString &path);

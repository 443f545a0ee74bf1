#pragma once

#include <QString>

// A new result is written under a temporary name beside its final place and
// takes that place only once it exists, so a failed conversion never costs
// the user the result of an earlier one.

// A free name in the output's folder, ending in ".mobi" so that the converter
// still picks the format from it. Nothing exists at the returned path.
QString temporaryResultPath(const QString &outputPath);

// Moves the finished result over the output path in one step, replacing an
// older file there. False when the result cannot take that place.
bool replaceWithResult(const QString &resultPath, const QString &outputPath);

// A regular file that a tool has left at the path (not a folder, not a link).
bool isToolOutput(const QString &path);

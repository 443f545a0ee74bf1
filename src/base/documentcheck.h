#pragma once

#include <QString>

// Why a path cannot be taken as a document, in plain words ("the document
// does not exist", "it is not a regular file", ...); empty when it can.
// Looks at the path without opening it, so a FIFO or a device is refused
// before anything could block on it.
QString documentProblem(const QString &path);

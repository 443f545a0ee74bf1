#pragma once

#include "platform/result.h"

#include <QString>

// Whether a path can be taken as a document, or why not in plain words ("the
// document does not exist", "it is not a regular file", ...). Looks at the
// path without opening it, so a FIFO or a device is refused before anything
// could block on it.
Result<> checkDocument(const QString &path);

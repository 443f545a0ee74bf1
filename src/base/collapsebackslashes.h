#pragma once

#include "platform/paths.h"

// Collapses doubled separators in one left-to-right pass (a run of three
// becomes two). A path starting with separators keeps exactly two of them on
// Windows (a network path) and exactly one elsewhere.
QString CollapseBackslashes(const QString &path, PathStyle style = nativePathStyle());

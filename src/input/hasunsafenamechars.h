#pragma once

#include <QString>

// True when a name holds a character that folder paths must not carry:
// control characters, "?", the C1 range 127 to 159, and characters that have
// no proper form (the replacement character a name that could not be decoded
// turns into, and unpaired surrogates). An empty name is safe.
bool HasUnsafeNameChars(const QString &name);

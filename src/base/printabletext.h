#pragma once

#include <QString>

// A name or reason as it may be printed on one line: unchanged when it holds
// no control character, otherwise in single quotes with each control
// character escaped as GNU tools show it ('a\nb', '\t', '\x1b'; a quote or
// backslash inside escaped too), so a name with a line break cannot pass
// for a line of its own.
QString printableText(const QString &text);

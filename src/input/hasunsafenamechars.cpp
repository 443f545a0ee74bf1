/*
 * Checks a name one UTF-16 unit at a time and stops at the first control or C1 character, "?",
 * replacement character, or surrogate without its partner.
 */
#include "input/hasunsafenamechars.h"

namespace {
bool isUnsafe(QStringView name, qsizetype index)
{
    const char16_t code = name.at(index).unicode();
    if (code < 32 || code == u'?' || (code >= 127 && code <= 159) || code == 0xFFFD)
        return true;
    // A high surrogate passes only when a low one follows it, so a name ending in a high surrogate
    // fails once index + 1 reaches the size.
    if (QChar::isHighSurrogate(code))
        return index + 1 >= name.size() || !QChar::isLowSurrogate(name.at(index + 1).unicode());
    if (QChar::isLowSurrogate(code))
        return index == 0 || !QChar::isHighSurrogate(name.at(index - 1).unicode());
    return false;
}
} // namespace

bool HasUnsafeNameChars(const QString &name)
{
    for (qsizetype index = 0; index < name.size(); ++index) {
        if (isUnsafe(name, index))
            return true;
    }
    return false;
}

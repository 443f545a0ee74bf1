#include "decode/booktext.h"

#include <QString>

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0. Encoded
// surrogates (ED A0..BF) are not well-formed.
size_t utf8SequenceLength(const std::string &text, size_t at)
{
    const auto byte = [&](size_t i) { return i < text.size() ? (unsigned char)text[i] : 0u; };
    const unsigned lead = byte(at);
    const auto continuation = [&](size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned second = byte(at + 1);
        const bool allowed = (lead != 0xE0 || second >= 0xA0) && (lead != 0xED || second < 0xA0);
        return allowed && continuation(at + 1) && continuation(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned second = byte(at + 1);
        const bool allowed = (lead != 0xF0 || second >= 0x90) && (lead != 0xF4 || second < 0x90);
        return allowed && continuation(at + 1) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

// A surrogate written as if it were a character (CESU-8, or a name taken
// from UTF-16 that was cut in a pair): three bytes ED A0..BF 80..BF. It
// stands for half a character, so it goes whole rather than as three
// replacement characters.
bool isEncodedSurrogate(const std::string &text, size_t at)
{
    const auto byte = [&](size_t i) { return i < text.size() ? (unsigned char)text[i] : 0u; };
    return byte(at) == 0xED && byte(at + 1) >= 0xA0 && byte(at + 1) <= 0xBF && (byte(at + 2) & 0xC0u) == 0x80u;
}

// U+FFFE and U+FFFF: no characters at all, and XML refuses them.
bool isNonCharacter(const std::string &text, size_t at)
{
    return text.compare(at, 3, "\xEF\xBF\xBE") == 0 || text.compare(at, 3, "\xEF\xBF\xBF") == 0;
}

} // namespace

std::string bookText(const char *raw)
{
    return bookText(std::string(raw ? raw : ""));
}

std::string bookText(const std::string &text)
{
    std::string clean;
    clean.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceLength(text, at);
        const unsigned char lead = (unsigned char)text[at];
        if (isEncodedSurrogate(text, at)) {
            at += 3;
        } else if (length == 0) {
            clean += "\xEF\xBF\xBD";
            ++at;
        } else if (lead == '\t' || lead == '\r' || lead == '\n') {
            clean += ' ';
            ++at;
        } else if (lead < 0x20 || (length == 3 && isNonCharacter(text, at))) {
            at += length;
        } else {
            clean.append(text, at, length);
            at += length;
        }
    }
    return clean;
}

bool isBlankText(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().isEmpty();
}

#include "lineends.h"

#include <cstring>

#ifdef _WIN32
// LF alone and CR LF both become CR LF; a lone CR is kept.
void LineEndConverter::convert(const char *data, size_t size, std::string &out)
{
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n' && !m_pendingCr)
            out += '\r';
        m_pendingCr = c == '\r';
        out += c;
    }
}

void LineEndConverter::finish(std::string &)
{
    m_pendingCr = false;
}
#else
// CR LF becomes LF; a lone CR is kept.
void LineEndConverter::convert(const char *data, size_t size, std::string &out)
{
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (m_pendingCr && c != '\n')
            out += '\r';
        m_pendingCr = c == '\r';
        if (!m_pendingCr)
            out += c;
    }
}

void LineEndConverter::finish(std::string &out)
{
    if (m_pendingCr)
        out += '\r';
    m_pendingCr = false;
}
#endif

bool looksLikeText(const char *data, size_t size)
{
    return std::memchr(data, 0, size) == nullptr;
}

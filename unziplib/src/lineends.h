#pragma once

#include <string>

// Turns the line ends of a text entry into the platform's form while the
// entry streams through in chunks; a CR at the end of one chunk is held back
// until the next chunk shows whether an LF follows.
class LineEndConverter {
public:
    // Appends the converted form of the chunk to out.
    void convert(const char *data, size_t size, std::string &out);
    // Whatever is still held back at the end of the entry.
    void finish(std::string &out);

private:
    bool m_pendingCr = false;
};

// A chunk with a zero byte is taken for binary data and left alone.
bool looksLikeText(const char *data, size_t size);

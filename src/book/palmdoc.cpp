#include "book/palmdoc.h"

#include "book/bookfault.h"

QByteArray decompressPalmDoc(QByteArrayView compressed)
{
    QByteArray text;
    // No code yields more than five times its own size.
    text.reserve(compressed.size() * 2);
    qsizetype at = 0;
    while (at < compressed.size()) {
        const uchar code = uchar(compressed[at++]);
        if (code == 0 || (code >= 0x09 && code <= 0x7F)) {
            text.append(char(code));
        } else if (code <= 0x08) {
            if (code > compressed.size() - at)
                throw BookFault(QStringLiteral("compressed text ends inside a run of literal bytes"));
            text.append(compressed.sliced(at, code));
            at += code;
        } else if (code >= 0xC0) {
            text.append(' ');
            text.append(char(code ^ 0x80));
        } else {
            if (at >= compressed.size())
                throw BookFault(QStringLiteral("compressed text ends inside a back-reference"));
            const quint32 pair = (quint32(code) << 8) | uchar(compressed[at++]);
            const qsizetype distance = (pair >> 3) & 0x7FF;
            const qsizetype length = (pair & 0x7) + 3;
            if (distance == 0 || distance > text.size())
                throw BookFault(QStringLiteral("compressed text refers back to before its start"));
            // Byte by byte: the source may overlap what is being written.
            for (qsizetype i = 0; i < length; ++i)
                text.append(text.at(text.size() - distance));
        }
    }
    return text;
}

QByteArray compressPalmDoc(QByteArrayView text)
{
    constexpr qsizetype Reach = 2047;
    constexpr int Longest = 10;
    constexpr int Shortest = 3;
    QByteArray out;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        // The longest earlier match of 10 down to 3 bytes within reach.
        bool matched = false;
        const qsizetype windowStart = qMax<qsizetype>(0, i - Reach);
        const QByteArrayView window = text.sliced(windowStart, i - windowStart);
        for (int length = int(qMin<qsizetype>(Longest, size - i)); length >= Shortest && !window.isEmpty(); --length) {
            const qsizetype found = window.lastIndexOf(text.sliced(i, length));
            if (found < 0)
                continue;
            const quint32 code = 0x8000 + (quint32(i - windowStart - found) << 3) + quint32(length - Shortest);
            out += char(code >> 8);
            out += char(code & 0xFF);
            i += length;
            matched = true;
            break;
        }
        if (matched)
            continue;
        const uchar c = uchar(text[i++]);
        if (c == ' ' && i < size && uchar(text[i]) >= 0x40 && uchar(text[i]) < 0x80) {
            out += char(uchar(text[i++]) ^ 0x80);
        } else if (c == 0 || (c >= 0x09 && c < 0x80)) {
            out += char(c);
        } else {
            // Bytes that would read as codes go in a run of literals.
            QByteArray run(1, char(c));
            while (
                i < size && run.size() < 8 && (uchar(text[i]) >= 0x80 || (uchar(text[i]) >= 1 && uchar(text[i]) <= 8)))
                run += text[i++];
            out += char(run.size()) + run;
        }
    }
    return out;
}

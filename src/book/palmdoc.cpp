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

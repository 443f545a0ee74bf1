/*
 * Recognizes a JPEG, PNG, GIF or BMP picture by its leading signature and reads its pixel size
 * from the header, without decoding any pixels. probe picks the format and reads the size from
 * fixed header offsets; for JPEG it hands off to jpegSize, which walks the segments. An empty
 * format means no signature matched. probeImage builds a BookImage only when a format and a
 * positive size were both found, adding the byte count, a SHA-1 hex digest of all the bytes and
 * the given source.
 */
#include "book/imageprobe.h"

#include <QCryptographicHash>

#include <climits>

namespace {

// Reads width bytes starting at at, the first byte most significant: bytes 01 02 give 258. Callers
// check that the bytes exist.
quint32 bigEndian(QByteArrayView data, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | uchar(data[at + i]);
    return value;
}

// The same read with the first byte least significant: bytes 01 02 give 513.
quint32 littleEndian(QByteArrayView data, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | uchar(data[at + i]);
    return value;
}

// The size is in the first start-of-frame segment; the segments before it
// (tables, application data) are skipped by their lengths.
std::optional<QSize> jpegSize(QByteArrayView data)
{
    qsizetype at = 2;
    while (at + 1 < data.size()) {
        if (uchar(data[at]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // Markers that stand alone, without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image or scan data before any frame
            return std::nullopt;
        if (at + 4 > data.size())
            return std::nullopt;
        // The length counts its own two bytes but not the marker, so a segment at 20 with length
        // 16 is followed by the next marker at 38.
        const quint32 length = bigEndian(data, at + 2, 2);
        if (length < 2)
            return std::nullopt;
        const bool startOfFrame
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (length < 7 || at + 9 > data.size())
                return std::nullopt;
            // After the length comes one precision byte, then the height at at+5 and the width at
            // at+7, two bytes each.
            return QSize(int(bigEndian(data, at + 7, 2)), int(bigEndian(data, at + 5, 2)));
        }
        at += 2 + qsizetype(length);
    }
    return std::nullopt;
}

struct Probe {
    QByteArray format;
    std::optional<QSize> size;
};

Probe probe(QByteArrayView data)
{
    if (data.startsWith("\xFF\xD8\xFF"))
        return { "jpeg", jpegSize(data) };
    if (data.startsWith("\x89PNG\r\n\x1A\n")) {
        if (data.size() < 24 || data.sliced(12, 4) != "IHDR")
            return { "png", std::nullopt };
        const quint32 width = bigEndian(data, 16, 4);
        const quint32 height = bigEndian(data, 20, 4);
        // QSize holds int, so a larger 32-bit value counts as an unreadable size.
        if (width > quint32(INT_MAX) || height > quint32(INT_MAX))
            return { "png", std::nullopt };
        return { "png", QSize(int(width), int(height)) };
    }
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) {
        if (data.size() < 10)
            return { "gif", std::nullopt };
        return { "gif", QSize(int(littleEndian(data, 6, 2)), int(littleEndian(data, 8, 2))) };
    }
    if (data.startsWith("BM") && data.size() >= 26) {
        // The header size at 14 decides how the size fields at 18 are laid out; the check for 26
        // bytes covers both layouts.
        const quint32 headerSize = littleEndian(data, 14, 4);
        if (headerSize == 12) // the old OS/2 header with 16-bit sizes
            return { "bmp", QSize(int(littleEndian(data, 18, 2)), int(littleEndian(data, 20, 2))) };
        // A negative height marks rows stored top-down.
        const qint64 width = qint32(littleEndian(data, 18, 4));
        const qint64 height = qint32(littleEndian(data, 22, 4));
        // INT_MIN has no positive int counterpart, so qAbs could not turn it around.
        if (width <= 0 || height == 0 || height == qint64(INT_MIN))
            return { "bmp", std::nullopt };
        return { "bmp", QSize(int(width), int(qAbs(height))) };
    }
    // An empty format, also returned for "BM" data shorter than 26 bytes.
    return {};
}

} // namespace

std::optional<BookImage> probeImage(QByteArrayView bytes, const QString &source)
{
    const Probe found = probe(bytes);
    // A recognized header that declares a zero width or height still yields nothing.
    if (found.format.isEmpty() || !found.size || found.size->width() <= 0 || found.size->height() <= 0)
        return std::nullopt;
    BookImage image;
    image.format = found.format;
    image.size = *found.size;
    image.bytes = bytes.size();
    image.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    image.source = source;
    return image;
}

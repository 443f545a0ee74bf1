/*
 * Reads a whole file and checks its Palm database header. It then walks the record offset table,
 * cutting each record from its offset to the next one, or to the end of the file. Each record is
 * checked for a JPEG, GIF, PNG or BMP signature. Matches keep their format, size and byte count in
 * record order, and countPageImages filters them by their shorter side.
 */
#include "support/mobipages.h"

#include <QFile>

namespace MobiPages {
namespace {

    quint32 bigEndian(const QByteArray &data, qsizetype at, int bytes)
    {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | uchar(data[at + i]);
        return value;
    }

    // Walks the JPEG markers to the first start-of-frame, which holds the size.
    QSize jpegSize(const QByteArray &image)
    {
        qsizetype at = 2;
        // Each segment starts with 0xFF and its length field counts itself, hence 2 + length. The
        // walk stops at a non-marker byte or when too few bytes remain for a frame header.
        while (at + 9 < image.size() && uchar(image[at]) == 0xFF) {
            const uchar marker = uchar(image[at + 1]);
            // C4, C8 and CC fall in the C0–CF range but are not frame headers.
            const bool startOfFrame
                = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (startOfFrame)
                return QSize(int(bigEndian(image, at + 7, 2)), int(bigEndian(image, at + 5, 2)));
            at += 2 + bigEndian(image, at + 2, 2);
        }
        return {};
    }

    MobiImage readImage(const QByteArray &record)
    {
        MobiImage image;
        image.bytes = record.size();
        if (record.startsWith("\xFF\xD8\xFF")) {
            image.format = "jpeg";
            image.size = jpegSize(record);
        } else if (record.startsWith("GIF8") && record.size() >= 10) {
            image.format = "gif";
            // GIF screen width and height are little-endian 16-bit values at offsets 6 and 8.
            image.size = QSize(uchar(record[6]) | uchar(record[7]) << 8, uchar(record[8]) | uchar(record[9]) << 8);
        } else if (record.startsWith("\x89PNG") && record.size() >= 24) {
            image.format = "png";
            // Width and height sit in the IHDR chunk at offsets 16 and 20, big-endian.
            image.size = QSize(int(bigEndian(record, 16, 4)), int(bigEndian(record, 20, 4)));
        } else if (record.startsWith("BM") && record.size() >= 26) {
            image.format = "bmp";
            const auto little = [&](int at) {
                // Only the low three bytes of each little-endian 32-bit field are read.
                return int(uchar(record[at]) | uchar(record[at + 1]) << 8 | uchar(record[at + 2]) << 16);
            };
            image.size = QSize(little(18), little(22));
        }
        return image;
    }

} // namespace

MobiBook readMobiBook(const QString &path)
{
    MobiBook book;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return book;
    const QByteArray data = file.readAll();
    // Palm database header: 78 bytes, type and creator at 60, record count at
    // 76, then eight bytes per record starting with its offset.
    if (data.size() < 78)
        return book;
    const int count = int(bigEndian(data, 76, 2));
    if (78 + qsizetype(count) * 8 > data.size())
        return book;
    book.typeCreator = data.mid(60, 8);
    book.recordCount = count;
    for (int i = 0; i < count; ++i) {
        const qsizetype start = bigEndian(data, 78 + i * 8, 4);
        // The last record runs to the end of the file.
        const qsizetype end = i + 1 < count ? qsizetype(bigEndian(data, 78 + (i + 1) * 8, 4)) : data.size();
        // Records whose offsets go backwards or past the file are skipped, not fatal.
        if (start >= end || end > data.size())
            continue;
        const MobiImage image = readImage(data.mid(start, end - start));
        if (!image.format.isEmpty())
            book.images << image;
    }
    return book;
}

int countPageImages(const MobiBook &book, int minSide)
{
    int count = 0;
    for (const MobiImage &image : book.images) {
        // Images with an invalid size, such as a JPEG without a frame header, never count.
        if (image.size.isValid() && qMin(image.size.width(), image.size.height()) >= minSide)
            ++count;
    }
    return count;
}

} // namespace MobiPages

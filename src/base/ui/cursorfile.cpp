#include "base/ui/cursorfile.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace {
// A .CUR file keeps the hot spot of its first image where an .ICO file keeps
// planes and bit count: bytes 10 to 13 of the file.
QPoint hotSpotOf(const QByteArray &header)
{
    const auto *bytes = reinterpret_cast<const uchar *>(header.constData());
    const bool isCursor = header.size() >= 14 && qFromLittleEndian<quint16>(bytes + 2) == 2;
    if (!isCursor)
        return { -1, -1 };
    return { qFromLittleEndian<quint16>(bytes + 10), qFromLittleEndian<quint16>(bytes + 12) };
}
} // namespace

std::optional<QCursor> loadCursorFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QPoint hotSpot = hotSpotOf(file.peek(14));

    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

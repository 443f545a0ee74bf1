#pragma once

#include <QByteArray>
#include <QString>

// Byte-level damage to a written archive, for the cases no archiver would
// produce on its own.
namespace ZipBytes {

// Cuts the file to its first size bytes.
bool truncate(const QString &path, qint64 size);

// Flips the bits of one byte of the named entry's stored data (after its
// local header), so the data no longer matches its CRC.
bool corruptData(const QString &path, const QString &entryName);

// Writes a smaller uncompressed size for the named entry into both its
// local and its central header.
bool understateSize(const QString &path, const QString &entryName, quint32 declaredSize);

// Renames an entry in both its headers; the new name must be as long as the
// old one. Gives archives with repeated names, which archivers refuse to
// write.
bool renameEntry(const QString &path, const QString &entryName, const QString &newName);

} // namespace ZipBytes

/*
 * Edits a written ZIP file in memory: it finds an entry's central directory header, follows the
 * stored offset to its local header, patches fields or a data byte at fixed header offsets, and
 * writes the whole file back. Each function returns false when the entry is not found or the file
 * cannot be rewritten; an unreadable file reads as empty and so finds no entry.
 */
#include "support/zipbytes.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr quint32 CentralHeaderSignature = 0x02014b50;
constexpr int CentralHeaderSize = 46;
constexpr int LocalHeaderSize = 30;

quint32 read32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 read16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

void write32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Offset of the named entry's central header, or -1.
qsizetype centralHeader(const QByteArray &bytes, const QByteArray &name)
{
    // Every byte offset is tried and the first central header whose name bytes equal name wins;
    // offset 28 holds the name length, and the name follows the 46-byte fixed part.
    for (qsizetype at = 0; at + CentralHeaderSize <= bytes.size(); ++at) {
        if (read32(bytes, at) != CentralHeaderSignature)
            continue;
        const quint16 nameLength = read16(bytes, at + 28);
        if (bytes.mid(at + CentralHeaderSize, nameLength) == name)
            return at;
    }
    return -1;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

namespace ZipBytes {

bool truncate(const QString &path, qint64 size)
{
    return QFile::resize(path, size);
}

bool corruptData(const QString &path, const QString &entryName)
{
    QByteArray bytes = readAll(path);
    const qsizetype central = centralHeader(bytes, entryName.toUtf8());
    if (central < 0)
        return false;
    // Central offset 42 holds the local header's offset; data follows the 30-byte local header
    // plus the name and extra lengths read at local offsets 26 and 28. Example: local header at 0,
    // a 5-byte name and no extra field put the data at 35.
    const qsizetype local = read32(bytes, central + 42);
    const qsizetype data = local + LocalHeaderSize + read16(bytes, local + 26) + read16(bytes, local + 28);
    // Offset 20 is the compressed size; with 10 bytes at 35 the flipped byte is the one at 40.
    const qsizetype packed = read32(bytes, central + 20);
    if (packed == 0 || data + packed > bytes.size())
        return false;
    bytes[data + packed / 2] = static_cast<char>(~bytes.at(data + packed / 2));
    return writeAll(path, bytes);
}

bool understateSize(const QString &path, const QString &entryName, quint32 declaredSize)
{
    QByteArray bytes = readAll(path);
    const qsizetype central = centralHeader(bytes, entryName.toUtf8());
    if (central < 0)
        return false;
    const qsizetype local = read32(bytes, central + 42);
    // The uncompressed size sits at 24 in the central header and at 22 in the local one; both get
    // the same value so either header gives it.
    write32(bytes, central + 24, declaredSize);
    write32(bytes, local + 22, declaredSize);
    return writeAll(path, bytes);
}

bool renameEntry(const QString &path, const QString &entryName, const QString &newName)
{
    QByteArray bytes = readAll(path);
    const QByteArray name = newName.toUtf8();
    const qsizetype central = centralHeader(bytes, entryName.toUtf8());
    // Lengths are compared as UTF-8 bytes, so the new name overwrites the old one in place and no
    // offset after it moves.
    if (central < 0 || name.size() != entryName.toUtf8().size())
        return false;
    const qsizetype local = read32(bytes, central + 42);
    bytes.replace(central + CentralHeaderSize, name.size(), name);
    bytes.replace(local + LocalHeaderSize, name.size(), name);
    return writeAll(path, bytes);
}

} // namespace ZipBytes

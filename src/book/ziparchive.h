#pragma once

#include <QByteArray>
#include <QString>

struct zip;

// An EPUB's ZIP container, read from memory with libzip, which checks the
// archive's consistency on opening and each entry's CRC on reading.
class ZipArchive {
public:
    // Raises BookFault for bytes that are not a consistent ZIP archive.
    explicit ZipArchive(const QByteArray &bytes);
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;
    ~ZipArchive();

    bool contains(const QString &name) const;
    // The entry's bytes. Raises BookFault for a missing, encrypted, damaged
    // or implausibly large entry.
    QByteArray read(const QString &name) const;

private:
    QByteArray m_bytes; // libzip reads from these while the archive is open
    zip *m_archive = nullptr;
};

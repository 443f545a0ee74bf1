#pragma once

#include <QByteArray>
#include <QString>

struct zip;

// Builds a ZIP archive at test time with libzip: entries are added in order
// and the archive is written by write(). Names go in exactly as given, so
// hostile names can be stored too.
class ZipArchiveBuilder {
public:
    explicit ZipArchiveBuilder(const QString &path);
    ZipArchiveBuilder(const ZipArchiveBuilder &) = delete;
    ZipArchiveBuilder &operator=(const ZipArchiveBuilder &) = delete;
    ~ZipArchiveBuilder();

    enum class Method { Deflated, Stored };

    // mode: the Unix permission bits (and type bits, when given) to store.
    ZipArchiveBuilder &addFile(
        const QString &name, const QByteArray &data, quint32 mode = 0644, Method method = Method::Deflated);
    ZipArchiveBuilder &addFolder(const QString &name);
    ZipArchiveBuilder &addSymbolicLink(const QString &name, const QString &target);
    // AES-256, as libzip writes it.
    ZipArchiveBuilder &addEncrypted(const QString &name, const QByteArray &data, const QByteArray &password);
    // Stamps the last entry added.
    ZipArchiveBuilder &setModified(qint64 secondsSinceEpoch);

    // Writes the archive; false (and a warning) when libzip refused.
    bool write();

private:
    qint64 addData(const QString &name, const QByteArray &data);

    zip *m_archive = nullptr;
    qint64 m_lastIndex = -1;
};

/*
 * Wraps libzip over bytes kept in m_bytes. The constructor opens them read-only with consistency
 * checks, or raises BookFault. contains and read locate an entry by its UTF-8 name. read limits an
 * entry's size twice: once by the size its header states, and again while reading, in case that
 * size is wrong.
 */
#include "book/ziparchive.h"

#include "book/bookfault.h"

#include <zip.h>

namespace {

// No page picture or XHTML file of a book comes near this; a larger entry
// is a damaged size field or a compression bomb.
constexpr zip_uint64_t LargestEntry = 256 * 1024 * 1024;

} // namespace

ZipArchive::ZipArchive(const QByteArray &bytes)
    : m_bytes(bytes)
{
    // A cheap look at the ZIP signature first, so data of another kind gets a plain reason instead
    // of libzip's.
    if (!m_bytes.startsWith("PK"))
        throw BookFault(QStringLiteral("not an EPUB: not a ZIP archive"));
    zip_error_t error;
    zip_error_init(&error);
    // Passing 0 for freep means libzip reads m_bytes in place, so m_bytes must outlive m_archive;
    // the destructor discards the archive before the members go.
    zip_source_t *source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source)
        m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // On a failed open the source still belongs to the caller and must be freed here; after a
    // successful open it belongs to the archive.
    if (!m_archive) {
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        throw BookFault(QStringLiteral("the EPUB's ZIP archive cannot be opened: %1").arg(reason));
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive()
{
    zip_discard(m_archive);
}

bool ZipArchive::contains(const QString &name) const
{
    return zip_name_locate(m_archive, name.toUtf8().constData(), 0) >= 0;
}

QByteArray ZipArchive::read(const QString &name) const
{
    const zip_int64_t index = zip_name_locate(m_archive, name.toUtf8().constData(), 0);
    if (index < 0)
        throw BookFault(QStringLiteral("%1 is missing from the EPUB").arg(name));
    zip_stat_t stat;
    zip_stat_init(&stat);
    // When the stat fails or gives no size, this check is skipped, and the limit in the read loop
    // applies instead.
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
        && stat.size > LargestEntry)
        throw BookFault(QStringLiteral("%1 in the EPUB is too large (%2 bytes)").arg(name).arg(stat.size));
    zip_file_t *file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        throw BookFault(QStringLiteral("%1 in the EPUB cannot be opened: %2")
                            .arg(name, QString::fromUtf8(zip_strerror(m_archive))));
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        // The reason is taken before zip_fclose, which frees the file and its error.
        if (got < 0) {
            const QString reason = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw BookFault(QStringLiteral("%1 in the EPUB cannot be read: %2").arg(name, reason));
        }
        if (got == 0)
            break;
        data.append(buffer, qsizetype(got));
        // Checked after each chunk, so the data can pass LargestEntry by at most one 64 KiB buffer
        // before the throw.
        if (zip_uint64_t(data.size()) > LargestEntry) {
            zip_fclose(file);
            throw BookFault(QStringLiteral("%1 in the EPUB is too large").arg(name));
        }
    }
    zip_fclose(file);
    return data;
}

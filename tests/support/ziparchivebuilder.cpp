/*
 * Wraps one libzip archive handle: each add stores the new entry's index in m_lastIndex so
 * setModified can stamp it, and write() closes the handle to put the file on disk, leaving the
 * destructor nothing to discard.
 */
#include "support/ziparchivebuilder.h"

#include <QtDebug>

#include <zip.h>

#include <cstring>

namespace {

// POSIX file-type bits, stored with the permission bits in the top half of the external
// attributes.
constexpr quint32 RegularFileType = 0100000;
constexpr quint32 SymbolicLinkType = 0120000;

} // namespace

ZipArchiveBuilder::ZipArchiveBuilder(const QString &path)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any archive already at the path; on failure m_archive stays null and
    // write() returns false.
    m_archive = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_archive)
        qWarning() << "cannot create archive" << path << error;
}

ZipArchiveBuilder::~ZipArchiveBuilder()
{
    // An archive that was never written, or whose write failed, is dropped without touching the
    // file.
    if (m_archive)
        zip_discard(m_archive);
}

qint64 ZipArchiveBuilder::addData(const QString &name, const QByteArray &data)
{
    // libzip reads the buffer when the archive is written, so it gets a copy
    // it frees itself.
    void *copy = std::malloc(static_cast<size_t>(std::max<qsizetype>(data.size(), 1)));
    std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
    // With the last argument set, libzip frees copy together with the source.
    zip_source_t *source = zip_source_buffer(m_archive, copy, static_cast<zip_uint64_t>(data.size()), 1);
    m_lastIndex = zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (m_lastIndex < 0) {
        // A source that zip_file_add refused still belongs to the caller; the negative index also
        // stays in m_lastIndex, so a following setModified does nothing.
        zip_source_free(source);
        qWarning() << "cannot add" << name << zip_strerror(m_archive);
    }
    return m_lastIndex;
}

ZipArchiveBuilder &ZipArchiveBuilder::addFile(const QString &name, const QByteArray &data, quint32 mode, Method method)
{
    const qint64 index = addData(name, data);
    if (index < 0)
        return *this;
    // A regular-file type is added only when the caller gave no type bits: 0644 becomes 0100644,
    // shifted left by 16 into the Unix attributes.
    const quint32 type = (mode & 0170000) ? 0 : RegularFileType;
    zip_file_set_external_attributes(m_archive, index, 0, ZIP_OPSYS_UNIX, (type | mode) << 16);
    zip_set_file_compression(m_archive, index, method == Method::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    return *this;
}

ZipArchiveBuilder &ZipArchiveBuilder::addFolder(const QString &name)
{
    m_lastIndex = zip_dir_add(m_archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (m_lastIndex < 0)
        qWarning() << "cannot add folder" << name << zip_strerror(m_archive);
    return *this;
}

ZipArchiveBuilder &ZipArchiveBuilder::addSymbolicLink(const QString &name, const QString &target)
{
    // The target is the entry's data, and 0120777 already has type bits, so addFile adds none.
    return addFile(name, target.toUtf8(), SymbolicLinkType | 0777, Method::Stored);
}

ZipArchiveBuilder &ZipArchiveBuilder::addEncrypted(
    const QString &name, const QByteArray &data, const QByteArray &password)
{
    const qint64 index = addData(name, data);
    if (index >= 0 && zip_file_set_encryption(m_archive, index, ZIP_EM_AES_256, password.constData()) != 0)
        qWarning() << "cannot encrypt" << name << zip_strerror(m_archive);
    return *this;
}

ZipArchiveBuilder &ZipArchiveBuilder::setModified(qint64 secondsSinceEpoch)
{
    if (m_lastIndex >= 0)
        zip_file_set_mtime(m_archive, m_lastIndex, static_cast<time_t>(secondsSinceEpoch), 0);
    return *this;
}

bool ZipArchiveBuilder::write()
{
    if (!m_archive)
        return false;
    // zip_close frees the handle only on success; after a failure it stays set so the destructor
    // can discard it.
    const bool written = zip_close(m_archive) == 0;
    if (!written) {
        qWarning() << "cannot write archive" << zip_strerror(m_archive);
        return false;
    }
    m_archive = nullptr;
    return true;
}

/*
 * Writes an EPUB's ZIP container with libzip. The constructor opens a temporary archive beside the
 * target, named after the process id, and makes a folder for page pictures. addCompressed and
 * addPicture only queue entries, which libzip reads when commit closes the archive; commit then
 * renames the archive over the target. Every failure raises BookFault after discard has removed
 * the temporary file and the picture folder, and the destructor discards too, so an archive that
 * is never committed leaves nothing behind.
 */
#include "book/epubarchive.h"

#include "book/bookfault.h"
#include "book/epublayout.h"

#include <QCoreApplication>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {

// A file as libzip reads it: by its wide name on Windows, where the narrow
// one goes through the ANSI code page.
zip_source_t *fileSource(const std::filesystem::path &path, zip_error_t *error)
{
#ifdef _WIN32
    return zip_source_win32w_create(path.c_str(), 0, -1, error);
#else
    return zip_source_file_create(path.c_str(), 0, -1, error);
#endif
}

// The message is taken before zip_error_fini releases the error that owns it.
QString zipReason(zip_error_t *error)
{
    const QString reason = QString::fromUtf8(zip_error_strerror(error));
    zip_error_fini(error);
    return reason;
}

QString shown(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

} // namespace

EpubArchive::EpubArchive(const std::filesystem::path &target)
    : m_target(target)
{
    // The pid keeps two runs on the same book apart: pid 4242 writing book.epub uses
    // book.epub.part4242 and the folder book.epub.part4242.pictures.
    const std::string suffix = ".part" + std::to_string(QCoreApplication::applicationPid());
    m_temporary = target;
    m_temporary += suffix;
    m_pictures = target;
    m_pictures += suffix + ".pictures";
    std::error_code ignored;
    // A folder left from an earlier run is cleared first, so a false result from create_directory
    // means the folder could not be made.
    std::filesystem::remove_all(m_pictures, ignored);
    if (!std::filesystem::create_directory(m_pictures, ignored))
        throw BookFault(QStringLiteral("cannot make a folder beside the book ") + shown(target));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *file = fileSource(m_temporary, &error);
    if (file)
        m_zip = zip_open_from_source(file, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_zip) {
        // On failure the source has not been taken by an archive, so it is freed here, and the new
        // picture folder is removed.
        if (file)
            zip_source_free(file);
        std::filesystem::remove_all(m_pictures, ignored);
        throw BookFault(QStringLiteral("cannot write the book %1: %2").arg(shown(target), zipReason(&error)));
    }
    zip_error_fini(&error);
    // The mimetype goes in first so it gets index 0; add() deflated it, so its compression is
    // switched back to stored.
    addCompressed(EpubLayout::MimetypeName, EpubLayout::MimetypeContent);
    zip_set_file_compression(m_zip, 0, ZIP_CM_STORE, 0);
}

EpubArchive::~EpubArchive()
{
    discard();
}

void EpubArchive::discard()
{
    if (m_zip)
        zip_discard(m_zip);
    // Nulling the handle lets discard run twice, once from a failing commit and again from the
    // destructor.
    m_zip = nullptr;
    std::error_code ignored;
    std::filesystem::remove(m_temporary, ignored);
    std::filesystem::remove_all(m_pictures, ignored);
}

void EpubArchive::add(const QString &name, zip_source_t *source, bool compressed)
{
    // A null source takes the same path as a failed add; libzip keeps only a source that was
    // added, so a rejected one is freed here.
    const zip_int64_t index = source ? zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        if (source)
            zip_source_free(source);
        throw BookFault(
            QStringLiteral("cannot add %1 to the book: %2").arg(name, QString::fromUtf8(zip_strerror(m_zip))));
    }
    zip_set_file_compression(
        m_zip, zip_uint64_t(index), compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, compressed ? 9 : 0);
    // A file anyone may read and only its owner write, as an unpacked book
    // should be; libzip would store a buffer as 0666 and a picture with the
    // mode its temporary file happened to get.
    constexpr zip_uint32_t regularFile = 0100644;
    // Unix zip tools read the mode from the upper 16 bits of the external attributes; 0100644 is a
    // regular file with rw-r--r--.
    zip_file_set_external_attributes(m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, regularFile << 16);
}

void EpubArchive::addCompressed(const QString &name, const QByteArray &bytes)
{
    // libzip frees the copy once the archive is written.
    void *copy = std::malloc(size_t(std::max<qsizetype>(bytes.size(), 1)));
    // At least one byte is allocated because malloc(0) may return null, which this check would
    // take for running out of memory.
    if (!copy)
        throw BookFault(QStringLiteral("out of memory for ") + name);
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    // The final 1 gives the buffer to the source; if no source is made, the buffer is still ours
    // to free.
    zip_source_t *source = zip_source_buffer(m_zip, copy, zip_uint64_t(bytes.size()), 1);
    if (!source)
        std::free(copy);
    add(name, source, true);
}

void EpubArchive::addPicture(const QString &name, const QByteArray &bytes)
{
    // A running count names each file 1, 2, 3..., and each file must last until commit, when
    // libzip reads it.
    const std::filesystem::path path = m_pictures / std::to_string(++m_pictureCount);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.constData(), std::streamsize(bytes.size()));
        out.close();
        // Checking the stream after close also catches a failed flush.
        if (!out)
            throw BookFault(QStringLiteral("cannot write the page picture ") + shown(path));
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = fileSource(path, &error);
    // A null source is reported by add().
    zip_error_fini(&error);
    add(name, source, false);
}

void EpubArchive::commit()
{
    // zip_close reads every queued source and writes the archive; if it fails, the partial file
    // and the pictures are discarded.
    if (zip_close(m_zip) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(m_zip));
        discard();
        throw BookFault(QStringLiteral("cannot write the book %1: %2").arg(shown(m_target), reason));
    }
    // A successful close has freed the handle, so it is nulled before discard could touch it.
    m_zip = nullptr;
    std::error_code error;
    std::filesystem::rename(m_temporary, m_target, error);
    if (error) {
        discard();
        throw BookFault(QStringLiteral("cannot rename the book to ") + shown(m_target));
    }
    // The archive now holds the pictures; a failure to remove their folder is ignored.
    std::filesystem::remove_all(m_pictures, error);
}

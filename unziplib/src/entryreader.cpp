/*
 * Opens archive entries through libzip and streams their data into a caller's sink. open sends
 * encrypted entries down a password path that remembers the last password given and asks the
 * Reporter only when that password is rejected as wrong. copy reads the opened file through one
 * buffer allocated per reader and checks the running total against the entry's declared size.
 */
#include "entryreader.h"

#include <cstring>

namespace {

constexpr size_t ChunkSize = 256 * 1024;
constexpr int32_t PasswordBufferSize = 256;

bool isEncrypted(const zip_stat_t &stat)
{
    return (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
}

} // namespace

EntryReader::EntryReader(zip_t *archive, const Reporter &reporter)
    : m_archive(archive)
    , m_reporter(reporter)
    , m_buffer(ChunkSize)
{
}

ZipFile EntryReader::open(zip_uint64_t index, const zip_stat_t &stat, std::string &error)
{
    if (isEncrypted(stat))
        return openEncrypted(index, stat.name, error);
    ZipFile file(zip_fopen_index(m_archive, index, 0));
    if (!file)
        error = std::string("cannot read ") + stat.name + ": " + zip_strerror(m_archive);
    return file;
}

zip_file_t *EntryReader::tryPassword(zip_uint64_t index, bool &wrongPassword)
{
    zip_file_t *file = zip_fopen_index_encrypted(m_archive, index, 0, m_password.c_str());
    // Only libzip's wrong-password code counts here; any other open failure is reported as a read
    // error and triggers no new question.
    wrongPassword = !file && zip_error_code_zip(zip_get_error(m_archive)) == ZIP_ER_WRONGPASSWD;
    return file;
}

// The last password given is tried first, as one password usually opens the
// whole archive; the caller is asked only when it does not fit.
ZipFile EntryReader::openEncrypted(zip_uint64_t index, const std::string &name, std::string &error)
{
    bool wrongPassword = true;
    if (m_havePassword) {
        ZipFile file(tryPassword(index, wrongPassword));
        if (file || !wrongPassword) {
            if (!file)
                error = "cannot read " + name + ": " + zip_strerror(m_archive);
            return file;
        }
    }
    char buffer[PasswordBufferSize] = {};
    if (!m_reporter.askPassword(buffer, PasswordBufferSize, ++m_passwordRequests, static_cast<int32_t>(index))) {
        error = "skipping " + name + ": no password given";
        return nullptr;
    }
    // strnlen caps the length at 255 bytes, so a buffer filled without a terminator still gives a
    // bounded password. The new password is kept even if it fails below, so later entries try it
    // first.
    m_password.assign(buffer, strnlen(buffer, PasswordBufferSize - 1));
    m_havePassword = true;
    ZipFile file(tryPassword(index, wrongPassword));
    if (!file)
        error = wrongPassword ? "skipping " + name + ": incorrect password"
                              : "cannot read " + name + ": " + zip_strerror(m_archive);
    return file;
}

bool EntryReader::copy(zip_file_t *file, const zip_stat_t &stat, const Sink &sink, std::string &error)
{
    const std::string name = stat.name;
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t count = zip_fread(file, m_buffer.data(), m_buffer.size());
        if (count < 0) {
            error = "bad data in " + name + ": " + zip_file_strerror(file);
            return false;
        }
        if (count == 0)
            break;
        total += static_cast<zip_uint64_t>(count);
        // Tested before the sink call, so a chunk that crosses the declared size is dropped whole.
        // For a 100-byte entry, a first read of 150 bytes fails with nothing passed on.
        if (total > stat.size) {
            error = "bad data in " + name + ": more data than its declared size";
            return false;
        }
        if (!sink(m_buffer.data(), static_cast<size_t>(count), error))
            return false;
    }
    // A zero-length read ends the loop; fewer bytes than declared means the entry was cut short.
    if (total < stat.size) {
        error = "bad data in " + name + ": data ends before its declared size";
        return false;
    }
    return true;
}

#pragma once

#include "reporter.h"

#include <zip.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Opens entries (asking for passwords where needed) and streams their data
// in fixed chunks, so memory stays the same whatever an entry's size.
class EntryReader {
public:
    // Takes a chunk; answers false with an error text to stop.
    using Sink = std::function<bool(const char *data, size_t size, std::string &error)>;

    EntryReader(zip_t *archive, const Reporter &reporter);

    ZipFile open(zip_uint64_t index, const zip_stat_t &stat, std::string &error);
    // Fails on a read or CRC error, and on data beyond or short of the
    // declared size (the excess is never handed on).
    bool copy(zip_file_t *file, const zip_stat_t &stat, const Sink &sink, std::string &error);

private:
    ZipFile openEncrypted(zip_uint64_t index, const std::string &name, std::string &error);
    zip_file_t *tryPassword(zip_uint64_t index, bool &wrongPassword);

    zip_t *m_archive;
    const Reporter &m_reporter;
    std::string m_password;
    bool m_havePassword = false;
    int32_t m_passwordRequests = 0;
    std::vector<char> m_buffer;
};

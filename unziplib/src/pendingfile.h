#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

// A file written under a private temporary name beside its final place and
// renamed over it only when all its data arrived intact: a failed entry
// leaves nothing behind, a failed replacement leaves the old file as it was,
// and renaming replaces a link at the final name instead of writing through.
class PendingFile {
public:
    PendingFile(int folder, std::string finalName);
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile();

    bool create(std::string &error);
    bool write(const char *data, size_t size, std::string &error);
    // Sets the permission bits when given (else the default the process
    // creates files with, minus write access when readOnly), the time, and
    // moves the file to its final name.
    bool commit(std::optional<mode_t> mode, bool readOnly, std::time_t modified, std::string &error);

private:
    void discard();

    int m_folder;
    std::string m_finalName;
    std::string m_temporaryName;
    int m_handle = -1;
};

#pragma once

#include "folderref.h"

#include <ctime>
#include <optional>
#include <string>

// A file written under a private temporary name beside its final place and
// renamed over it only when all its data arrived intact: a failed entry
// leaves nothing behind, a failed replacement leaves the old file as it was,
// and renaming replaces a link at the final name instead of writing through.
class PendingFile {
public:
    PendingFile(const FolderRef &folder, std::string finalName);
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile();

    bool create(std::string &error);
    bool write(const char *data, size_t size, std::string &error);
    // Sets the Unix permission bits when given (where the system has them;
    // else the default the process creates files with, minus write access
    // when readOnly), the time, and moves the file to its final name.
    bool commit(std::optional<unsigned> permissions, bool readOnly, std::time_t modified, std::string &error);

private:
    void discard();

    FolderRef m_folder;
    std::string m_finalName;
    std::string m_temporaryName;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_handle = -1;
#endif
};

// The private name a file is written under before it is put in place.
std::string temporaryFileName();

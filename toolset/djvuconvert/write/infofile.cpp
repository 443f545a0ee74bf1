/*
 * Copies the outline and language into a BookInfo, has bookInfoText() format it, and writes the
 * text to a temporary file named after the target and the process id. Only a complete write is
 * renamed onto the target. Entries keep their levels and pages as the outline gives them.
 */
#include "write/infofile.h"

#include "common/converterror.h"
#include "protocol/bookinfo.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

std::string formatInfo(const BookOutline &outline, const std::string &language)
{
    BookInfo info { outline.title, outline.author, language, outline.date, {} };
    for (const BookOutline::Entry &entry : outline.entries)
        info.entries.push_back({ entry.level, entry.page, entry.title });
    return bookInfoText(info);
}

bool writeWhole(const std::filesystem::path &path, const std::string &text)
{
#ifdef _WIN32
    // On Windows, path::c_str() gives wide characters, hence _wfopen there.
    FILE *file = _wfopen(path.c_str(), L"wb");
#else
    FILE *file = std::fopen(path.c_str(), "wb");
#endif
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write, and a failed close also counts as failure.
    return std::fclose(file) == 0 && written;
}

} // namespace

void writeInfoFile(const std::filesystem::path &path, const BookOutline &outline, const std::string &language)
{
    std::filesystem::path temporary = path;
    temporary += ".part" + std::to_string(getpid());
    std::error_code error;
    if (!writeWhole(temporary, formatInfo(outline, language))) {
        std::filesystem::remove(temporary, error);
        throw ConvertError("cannot write the info file " + path.string());
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw ConvertError("cannot rename the info file to " + path.string());
    }
}

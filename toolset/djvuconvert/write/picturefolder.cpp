/*
 * Stores each page picture in the folder as its page number plus an extension from its format,
 * written to a ".part" file and then renamed. The paths written are kept. Unless m_committed is
 * set, the destructor removes them, and also the folder when this object created it.
 */
#include "write/picturefolder.h"

#include "common/converterror.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace {

const char *extensionOf(EncodedPage::Format format)
{
    switch (format) {
    case EncodedPage::Format::Png:
        return ".png";
    case EncodedPage::Format::Gif:
        return ".gif";
    case EncodedPage::Format::Jpeg:
        break;
    }
    return ".jpg";
}

} // namespace

PictureFolder::PictureFolder(const std::filesystem::path &folder)
    : m_folder(folder)
{
    std::error_code error;
    // create_directories returns false when the folder already existed, so m_made marks only a
    // folder made here. The is_directory check catches a path that exists but is no folder.
    m_made = std::filesystem::create_directories(m_folder, error);
    if (error || !std::filesystem::is_directory(m_folder, error))
        throw ConvertError(
            "cannot create the picture folder " + m_folder.string() + (error ? ": " + error.message() : std::string()));
}

PictureFolder::~PictureFolder()
{
    if (m_committed)
        return;
    std::error_code ignored;
    for (const std::filesystem::path &path : m_written)
        std::filesystem::remove(path, ignored);
    if (m_made)
        std::filesystem::remove(m_folder, ignored); // only when nothing else is in it
}

void PictureFolder::write(int pageNumber, const EncodedPage &page)
{
    const std::filesystem::path path = m_folder / (std::to_string(pageNumber) + extensionOf(page.format));
    std::filesystem::path partial = path;
    partial += ".part";
    std::error_code error;
    {
        // errno is cleared so that a value left from an earlier call is not reported as this
        // write's cause.
        errno = 0;
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(page.bytes.data()), std::streamsize(page.bytes.size()));
        out.close();
        if (!out) {
            // The system's words ("No space left on device") tell the caller why.
            const std::string cause = errno ? std::string(": ") + std::strerror(errno) : std::string();
            std::filesystem::remove(partial, error);
            throw ConvertError("cannot write the page picture " + path.string() + cause);
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        // The message is read before remove() reuses error.
        const std::string cause = error.message();
        std::filesystem::remove(partial, error);
        throw ConvertError("cannot write the page picture " + path.string() + ": " + cause);
    }
    m_written.push_back(path);
}

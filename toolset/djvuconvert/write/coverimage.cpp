/*
 * Writes the page's JPEG form to the target's name with ".part" added, then renames it onto the
 * target. On either failure the partial file is removed and ConvertError is thrown.
 */
#include "write/coverimage.h"

#include "common/converterror.h"

#include <fstream>
#include <system_error>

void writeCoverImage(const std::filesystem::path &path, const EncodedPage &page)
{
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const std::vector<unsigned char> &jpeg = page.jpegFile();
        out.write(reinterpret_cast<const char *>(jpeg.data()), std::streamsize(jpeg.size()));
        // Closing before the check lets a failed final flush show in the stream's state.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw ConvertError("cannot write the cover picture " + path.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        throw ConvertError("cannot write the cover picture " + path.string());
    }
}

#pragma once

#include "encode/encodedpage.h"

#include <filesystem>

// Writes the page as a JPEG file of its own (EncodedPage::jpegFile()), for the e-book converter to use as the book's
// cover. Written under a temporary name and renamed, so it is there whole or
// not at all. Throws ConvertError.
void writeCoverImage(const std::filesystem::path &path, const EncodedPage &page);

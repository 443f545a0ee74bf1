#pragma once

#include "decode/bookoutline.h"

#include <filesystem>

// Writes the info file that /info=PATH asks for, in the format of
// protocol/bookinfo.h: the outline's title and author when it has them (the
// title settled with /title= by then), the book's language as a BCP 47 tag
// ("und": unknown), the metadata's date when it gives one, and every outline
// entry in order. The file is written under a temporary name and renamed,
// so it is there whole or not at all. Throws ConvertError.
void writeInfoFile(const std::filesystem::path &path, const BookOutline &outline, const std::string &language);

#pragma once

#include "decode/bookoutline.h"

#include <filesystem>

// Writes the info file that /info=PATH asks for: UTF-8, one record a line
// ended by LF, fields separated by TAB:
//   title<TAB>TEXT                    when the document's metadata has one, or
//                                     /title= was given: the book's title
//   author<TAB>TEXT                   likewise
//   language<TAB>TAG                  the book's language as a BCP 47 tag ("und": unknown)
//   entry<TAB>LEVEL<TAB>PAGE<TAB>TITLE  for each outline entry, in order
// A document without metadata and outline gives the language line alone. The file is
// written under a temporary name and renamed, so it is there whole or not
// at all. Throws ConvertError.
void writeInfoFile(const std::filesystem::path &path, const BookOutline &outline, const std::string &language);

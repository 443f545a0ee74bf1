#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Records of a MOBI or AZW3 header (EXTH) that calibre's writers always
// fill in, whatever the document says: the author ("Unknown" when none was
// given), the publication date (else the moment of conversion) and the
// language (English when the book's is undetermined and its input a PDF).
constexpr uint32_t ExthAuthor = 100;
constexpr uint32_t ExthPublicationDate = 106;
constexpr uint32_t ExthLanguage = 524;

// Takes the records of the given types out of a finished book, in its header
// (record 0) and in the KF8 header of a joint file, and rewrites the file
// under a temporary name that then replaces it. Without ExthLanguage a
// header still names a language by its locale code, which is then made
// neutral too, so that the book names none. True too when there were none;
// false when the file is no Mobipocket book with such a header or cannot be
// rewritten, and the book is left as it was.
bool removeExthRecords(const std::string &bookPath, const std::vector<uint32_t> &types);

#pragma once

#include <string>

// calibre's MOBI and AZW3 writers always give the book a publication date
// (EXTH record 106): the document's, or else the moment of conversion. This
// takes that record out of a finished book, in its header (record 0) and in
// the KF8 header of a joint file, and rewrites the file under a temporary name that then replaces it. True too
// when there was no date; false when the file is no Mobipocket book with
// such a header or cannot be rewritten, and the book is left as it was.
bool removePublicationDate(const std::string &bookPath);

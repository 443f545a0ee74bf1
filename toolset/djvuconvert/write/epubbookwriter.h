#pragma once

#include "decode/bookoutline.h"
#include "encode/encodedpage.h"
#include "write/epubarchive.h"
#include "write/epubpackagedocument.h"

#include <filesystem>
#include <string>

// What the book says about itself besides its pages.
struct EpubDescription {
    std::string title; // never empty
    std::string author;
    std::string language; // BCP 47, "und" when unknown
    std::string date; // empty unless the document gives one
    std::vector<BookOutline::Entry> outline;
};

// Writes a fixed-layout EPUB 3 from the pages as they come, in page order:
// one XHTML document a page at the picture's own size, with the text layer
// over it, the first picture declared as the cover, and the contents from
// the outline. Throws ConvertError; nothing is left behind without commit().
class EpubBookWriter {
public:
    explicit EpubBookWriter(const std::filesystem::path &target);

    void addPage(const EncodedPage &page);
    void commit(const EpubDescription &description);

private:
    EpubArchive m_archive;
    std::vector<EpubPackageDocument::Item> m_manifest;
    std::vector<QString> m_spine;
    int m_pageCount = 0;
};

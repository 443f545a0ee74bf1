#pragma once

#include "book/bookmetadata.h"
#include "book/bookpage.h"
#include "book/epubarchive.h"
#include "book/epubpackagedocument.h"
#include "book/tocentry.h"

#include <QList>
#include <QString>

#include <filesystem>
#include <vector>

// Writes a fixed-layout EPUB 3 from the pages as they come, in page order:
// one XHTML document a page at the picture's own size, with the page's words
// over it, the first picture declared as the cover, and the contents from
// the outline. Raises BookFault; nothing is left behind without commit().
class EpubWriter {
public:
    explicit EpubWriter(const std::filesystem::path &target);

    void addPage(const BookPage &page);
    void commit(const BookMetadata &metadata, const QList<TocEntry> &outline);

private:
    EpubArchive m_archive;
    std::vector<EpubPackageDocument::Item> m_manifest;
    std::vector<QString> m_spine;
    int m_pageCount = 0;
};

#pragma once

#include "decode/bookoutline.h"
#include "encode/encodedpage.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class EpubWriter;

// What the book says about itself besides its pages.
struct EpubDescription {
    std::string title; // never empty
    std::string author;
    std::string language; // BCP 47, "und" when unknown
    std::string date; // empty unless the document gives one
    std::vector<BookOutline::Entry> outline;
};

// The converter's pages and outline handed to the book library's EPUB
// writer (book/epubwriter.h), which alone knows how an EPUB is laid out.
// Throws ConvertError with the writer's reason; nothing is left behind
// without commit().
class EpubBookWriter {
public:
    explicit EpubBookWriter(const std::filesystem::path &target);
    ~EpubBookWriter();

    void addPage(const EncodedPage &page);
    void commit(const EpubDescription &description);

private:
    std::unique_ptr<EpubWriter> m_writer;
};

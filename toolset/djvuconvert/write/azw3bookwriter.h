#pragma once

#include "book/kf8writer.h"
#include "decode/bookoutline.h"
#include "encode/encodedpage.h"

#include <filesystem>
#include <string>
#include <vector>

// What the book says about itself besides its pages.
struct Azw3Description {
    std::string title; // never empty
    std::string author;
    std::string language; // BCP 47, "und" when unknown
    std::string date; // empty unless the document gives one
    bool rightToLeft = false;
    std::vector<BookOutline::Entry> outline;
};

// Writes a Kindle fixed-layout AZW3 book (book/kf8writer.h) from the pages
// as they come, in page order, each its picture with its text layer over it.
// The first page's JPEG, when it is no JPEG itself, is the cover. The book
// is written under a temporary name beside the target and renamed over it
// by commit(), so it is there whole or not at all. Throws ConvertError.
class Azw3BookWriter {
public:
    explicit Azw3BookWriter(const std::filesystem::path &target);

    void addPage(const EncodedPage &page);
    void commit(const Azw3Description &description);

private:
    std::filesystem::path m_target;
    Kf8Writer m_writer;
    QByteArray m_cover;
};

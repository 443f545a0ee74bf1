#pragma once

#include "encode/encodedpage.h"

#include <cstdint>
#include <filesystem>
#include <vector>

typedef struct tiff TIFF;

// Writes the pages, in order, as the directories of one multi-page TIFF,
// each page's JPEG file (EncodedPage::jpegFile()) as its one strip.
// The file is built under a temporary name beside the target and takes the
// target's name only in commit(), so a failed or interrupted conversion never
// leaves a TIFF that looks complete.
//
// The file is a classic TIFF, which every tiff2pdf reads, as long as it stays
// within the 4 GiB that classic TIFF can address. The page that would take it
// past that limit turns it into a BigTIFF (the pages so far are copied over,
// their strips as they are): libtiff's tiff2pdf reads BigTIFF since libtiff
// 4.0 (Debian 12 has 4.5), older ones read no book of that size either way.
class TiffBookWriter {
public:
    static constexpr uint64_t kClassicLimit = 0xFFFFFFFFu;

    // Throws ConvertError when the temporary file cannot be created.
    // pageCount is 0 when the book's page count is not known before its end
    // (two-page scans split as they come), as TIFF's page numbers allow.
    // classicLimit is lower only in tests.
    TiffBookWriter(const std::filesystem::path &target, int pageCount, uint64_t classicLimit = kClassicLimit);
    ~TiffBookWriter();
    TiffBookWriter(const TiffBookWriter &) = delete;
    TiffBookWriter &operator=(const TiffBookWriter &) = delete;

    void writePage(const EncodedPage &page);
    void commit();

    bool isBigTiff() const { return m_bigTiff; }

private:
    // What a page's directory says besides its strip.
    struct Layout {
        int width = 0;
        int height = 0;
        int dpi = 0;
        bool colour = false;
    };

    static TIFF *open(const std::filesystem::path &path, const char *mode);
    void store(const Layout &layout, const unsigned char *strip, size_t size, int pageIndex);
    void switchToBigTiff();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    TIFF *m_tiff = nullptr;
    int m_pageCount = 0;
    uint64_t m_classicLimit = kClassicLimit;
    bool m_bigTiff = false;
    std::vector<Layout> m_written;
};

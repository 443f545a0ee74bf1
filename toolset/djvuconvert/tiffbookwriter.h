#pragma once

#include "encodedpage.h"

#include <filesystem>

typedef struct tiff TIFF;

// Writes the pages, in order, as the directories of one multi-page TIFF.
// The file is built under a temporary name beside the target and takes the
// target's name only in commit(), so a failed or interrupted conversion never
// leaves a TIFF that looks complete.
class TiffBookWriter {
public:
    // Throws ConvertError when the temporary file cannot be created.
    TiffBookWriter(const std::filesystem::path &target, int pageCount);
    ~TiffBookWriter();
    TiffBookWriter(const TiffBookWriter &) = delete;
    TiffBookWriter &operator=(const TiffBookWriter &) = delete;

    void writePage(const EncodedPage &page);
    void commit();

private:
    void setPageTags(const EncodedPage &page);

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    TIFF *m_tiff = nullptr;
    int m_pageCount = 0;
    int m_written = 0;
};

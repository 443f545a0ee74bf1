#pragma once

#include "encode/encodedpage.h"

#include <filesystem>
#include <vector>

// Writes each page's own picture (EncodedPage::bytes) into a folder as a
// file named by its page number from 1 and its format: 1.png, 2.jpg, 3.gif.
// The caller puts them into the finished book in place of what the e-book
// converter made of the pages. Each file is written under a temporary name
// and renamed, so a name in the folder always stands for a whole picture.
// Unless commit() was called, the destructor removes the pictures written,
// and the folder when it was made here: a failed conversion leaves nothing.
class PictureFolder {
public:
    // Makes the folder when it is missing; throws ConvertError when it cannot.
    explicit PictureFolder(const std::filesystem::path &folder);
    ~PictureFolder();
    PictureFolder(const PictureFolder &) = delete;
    PictureFolder &operator=(const PictureFolder &) = delete;

    // Throws ConvertError.
    void write(int pageNumber, const EncodedPage &page);
    void commit() { m_committed = true; }

private:
    std::filesystem::path m_folder;
    bool m_made = false;
    bool m_committed = false;
    std::vector<std::filesystem::path> m_written;
};

#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Says in plain words why a page of a document could not be read, from the
// file's own structure rather than the decoder's messages: "the file is cut
// short after 930,611 bytes" where the file ends before the page's data (a
// download cut short), "page 3 is damaged from byte 2410" where a part of the
// page runs past its end or has no valid name, "page 3 is damaged" where the
// page's parts are in order but their content is not. Looks at the bundled
// document's directory (whose component offsets are stored uncompressed)
// and the parts of one page; a single-page document is its own page. An
// indirect document keeps each page in a file of its own beside its index:
// "the file p0003.djvu of page 3 is missing", "... is damaged from byte 96".
// File names are printed with printableFileName.
class FileDamage {
public:
    explicit FileDamage(const std::filesystem::path &path);

    // pageFile: the name of the page's own file in an indirect document
    // (its directory is compressed, so the decoder tells it); empty for a
    // page inside the document's file.
    std::string describe(int pageIndex, const std::string &pageFile = {}) const;
    // Why the document as a whole cannot be opened, where its structure
    // tells: "the file is damaged from byte 12"; empty where it does not.
    std::string describeDocument() const;

private:
    struct Component {
        uint64_t offset = 0; // of its FORM header
        bool page = true; // a page, or a component beyond the end, presumed one
    };

    // Where the chunks of the component at offset go wrong; 0 when they do not.
    uint64_t firstBadChunk(uint64_t offset) const;
    std::string describePageFile(int pageIndex, const std::string &name) const;
    bool read(uint64_t offset, void *buffer, size_t size) const;

    mutable std::ifstream m_file;
    std::filesystem::path m_folder;
    uint64_t m_size = 0;
    bool m_singlePage = false; // the file is one page, not a document of several
    std::vector<Component> m_pages;
};

// A name from a document, printed on one line: unchanged when it is plain
// text, otherwise quoted with its control characters and stray bytes
// escaped ('a\nb', '\xff').
std::string printableFileName(const std::string &name);

// Why a page of an indirect document was kept from the decoder (refusal:
// enum DjvuRefusal, fileName: the file at fault): "the page file name
// ../../x leaves the document's folder", "the file p0003.djvu of page 3 is
// not a regular file".
std::string describeRefusedPage(int pageIndex, int refusal, const std::string &fileName);

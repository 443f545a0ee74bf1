#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// What DjVuConvert found out about a document besides its pages, in the info
// file that /info=PATH asks for: the conversion run takes the book's title,
// author, language and date from it, PdfOutline the outline. Texts are UTF-8;
// an empty one was not given.
struct BookInfo {
    struct Entry {
        int level = 1; // 1 for the top level
        long long page = 1; // the book's page, from 1; a reader may find one outside the book
        std::string title;
    };

    std::string title; // the book's title: the document's, else /title=
    std::string author;
    std::string language; // a BCP 47 tag, "und" when unknown
    std::string date; // "YYYY", "YYYY-MM" or "YYYY-MM-DD"
    std::vector<Entry> entries; // the outline, in document order
};

// The info file cannot be read, or holds a malformed record; the text is one
// line that names the file.
class InfoFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's text: UTF-8, one record a line ended by LF, fields separated by
// TAB, the last field running to the end of its line:
//   title<TAB>TEXT                      when there is one
//   author<TAB>TEXT                     likewise
//   language<TAB>TAG                    always
//   date<TAB>DATE                       when there is one
//   entry<TAB>LEVEL<TAB>PAGE<TAB>TITLE  each outline entry, in order
// Texts hold no TAB or line break (DjVuConvert makes them spaces).
std::string bookInfoText(const BookInfo &info);

// Reads the file back. Records of other kinds are skipped, so that the file
// can carry more than a reader uses; a byte order mark and CR line ends are
// taken too. Throws InfoFileError when the file cannot be read or an entry
// is malformed.
BookInfo readBookInfo(const std::filesystem::path &path);

// PdfOutline: gives the PDF that tiff2pdf wrote the DjVu document's outline,
// title and author, which DjVuConvert listed in an info file, so that calibre
// builds the book's table of contents from the outline.
// Command line: PdfOutline.exe INPUT.pdf INFO.txt OUTPUT.pdf
// Exit code 0 when OUTPUT is complete; otherwise 1 (2 for a bad command line)
// with one line on stderr and no OUTPUT written.

#include "outlinetree.h"
#include "pdfbook.h"
#include "temporaryoutput.h"

#include "protocol/bookinfo.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace {

void addOutline(
    const std::filesystem::path &input, const std::filesystem::path &infoFile, const std::filesystem::path &output)
{
    const BookInfo info = readBookInfo(infoFile);
    PdfBook book(input);
    book.setOutline(buildOutlineTree(info.entries, book.pageCount()));
    book.setInfo(info.title, info.author);
    TemporaryOutput file(output);
    book.write(file.file(), file.path().string());
    file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 || !*argv[1] || !*argv[2] || !*argv[3]) {
        std::fprintf(stderr, "usage: PdfOutline.exe INPUT.pdf INFO.txt OUTPUT.pdf\n");
        return 2;
    }
    try {
        addOutline(argv[1], argv[2], argv[3]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "PdfOutline: %s\n", error.what());
        return 1;
    }
    return 0;
}

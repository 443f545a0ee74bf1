#include "bookoptions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::string extensionOf(const std::string &path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(
        extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

// The PDF carries each page as a JPEG of the page's size, which the run
// replaces in the finished book with the picture encoded for it, matched by
// pixel size. Without this calibre squeezes every MOBI picture under 127 KB,
// lowering its quality and then shrinking it, so a page would no longer match
// its picture and the book would keep the squeezed one. With it a MOBI keeps
// each JPEG at its size. It is a MOBI output option, unknown to other
// outputs; AZW3 output keeps pictures as they are anyway.
const char kKeepPagePictures[] = "--mobi-keep-original-images";

// pdftohtml, which calibre's PDF input runs, puts each page picture in a
// paragraph and adds a page of links to the PDF's outline after the last
// page. calibre's default top margin of a paragraph pushes the first
// picture, which fills the screen, onto the second screen, so the book
// opened on an empty one; with no margin every page fills its own screen.
// The page of links goes, and so does calibre's own contents page at the
// end: the outline stays the book's table of contents.
//
// A MOBI 6 text as calibre writes it ends in a page break followed by empty
// anchors, which readers of MOBI 6 show as an empty last screen. A MOBI
// book therefore also carries the book as KF8, as Amazon's own tools make
// it: Kindles since 2011 and calibre's viewer read that part, older ones the
// MOBI 6 part; both share the pictures, so the file grows by the text alone
// (about 2 % on a book of page pictures).
const char kNoParagraphMargins[] = "p { margin: 0 }";
const char kOutlinePage[] = R"(<a name="outline"></a>\s*<h1>Document Outline</h1>[\s\S]*(?=</body>))";

} // namespace

bool isKindleOutput(const std::string &outputPath)
{
    const std::string extension = extensionOf(outputPath);
    return extension == ".mobi" || extension == ".azw3";
}

std::vector<std::string> bookOptions(const std::string &outputPath)
{
    std::vector<std::string> options { "--extra-css", kNoParagraphMargins, "--sr1-search", kOutlinePage };
    if (isKindleOutput(outputPath))
        options.push_back("--no-inline-toc");
    if (extensionOf(outputPath) == ".mobi")
        options.insert(options.end(), { kKeepPagePictures, "--mobi-file-type", "both" });
    return options;
}

#pragma once

#include "outlinetree.h"

#include <qpdf/QPDF.hh>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The PDF that tiff2pdf wrote, opened with qpdf, given an outline and
// document info, and written out again with its page streams untouched.
class PdfBook {
public:
    // Throws OutlineError when the file cannot be read as a PDF.
    explicit PdfBook(const std::filesystem::path &path);

    int pageCount();

    // Replaces any outline the document has. Nothing changes for no nodes.
    void setOutline(const std::vector<OutlineNode> &nodes);

    // Sets the texts that are not empty in the document info dictionary.
    void setInfo(const std::string &title, const std::string &author);

    // Writes the whole document to file, which stays open. Throws
    // OutlineError on failure.
    void write(FILE *file, const std::string &description);

private:
    void addItems(const std::vector<OutlineNode> &nodes, QPDFObjectHandle parent);

    QPDF m_pdf;
};

#include "pdfbook.h"

#include "outlineerror.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>

namespace {

// qpdf's messages name the file and may run over several lines; the tool's
// failure is one line.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

PdfBook::PdfBook(const std::filesystem::path &path)
{
    // Warnings about a damaged file that qpdf repairs are no failure, and
    // stderr is kept for the one line of a real one.
    m_pdf.setSuppressWarnings(true);
    try {
        m_pdf.processFile(path.c_str());
    } catch (const std::exception &error) {
        throw OutlineError("cannot read the PDF: " + oneLine(error.what()));
    }
}

int PdfBook::pageCount()
{
    try {
        return int(m_pdf.getAllPages().size());
    } catch (const std::exception &error) {
        throw OutlineError("cannot read the PDF's pages: " + oneLine(error.what()));
    }
}

void PdfBook::setOutline(const std::vector<OutlineNode> &nodes)
{
    if (nodes.empty())
        return;
    QPDFObjectHandle outlines = m_pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    addItems(nodes, outlines);
    // Every item starts closed, so the readers' outline panel shows the
    // top level: the number of items visible at first.
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(nodes.size())));
    QPDFObjectHandle root = m_pdf.getRoot();
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

// Makes the items for nodes under parent and links them to it and to each
// other; items with children are closed (a negative /Count).
void PdfBook::addItems(const std::vector<OutlineNode> &nodes, QPDFObjectHandle parent)
{
    const std::vector<QPDFObjectHandle> &pages = m_pdf.getAllPages();
    std::vector<QPDFObjectHandle> items;
    items.reserve(nodes.size());
    for (const OutlineNode &node : nodes) {
        QPDFObjectHandle item = m_pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(node.title));
        item.replaceKey("/Parent", parent);
        // The whole page in view: the pages are scanned images.
        item.replaceKey("/Dest",
            QPDFObjectHandle::newArray({ pages.at(size_t(node.pageIndex)), QPDFObjectHandle::newName("/Fit") }));
        if (!node.children.empty()) {
            addItems(node.children, item);
            item.replaceKey("/Count", QPDFObjectHandle::newInteger(-static_cast<long long>(node.children.size())));
        }
        if (!items.empty()) {
            items.back().replaceKey("/Next", item);
            item.replaceKey("/Prev", items.back());
        }
        items.push_back(item);
    }
    parent.replaceKey("/First", items.front());
    parent.replaceKey("/Last", items.back());
}

void PdfBook::setInfo(const std::string &title, const std::string &author)
{
    if (title.empty() && author.empty())
        return;
    QPDFObjectHandle trailer = m_pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = m_pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    if (!title.empty())
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    if (!author.empty())
        info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(author));
}

void PdfBook::write(FILE *file, const std::string &description)
{
    try {
        QPDFWriter writer(m_pdf);
        writer.setOutputFile(description.c_str(), file, false);
        // The page images go out byte for byte as they came in: nothing is
        // decoded, compressed or recompressed, which keeps the tool fast.
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.write();
    } catch (const std::exception &error) {
        throw OutlineError("cannot write the PDF: " + oneLine(error.what()));
    }
}

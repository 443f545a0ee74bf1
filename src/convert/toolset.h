#pragma once

#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

// One file of the tool set the executable carries.
struct ToolFile {
    int resourceId; // 101 to 110
    QString relativePath; // under the work folder, "/"-separated: "Plugins/DjVu.dll"
    QString role;
    bool executable; // gets its executable bit when deployed on POSIX
};

namespace ToolResource {
constexpr int ConverterArchive = 101;
constexpr int DjVuConvert = 102;
constexpr int DjVuPlugin = 103;
constexpr int Tiff2Pdf = 104;
// Only on Windows, where tiff2pdf loads its libraries from its own folder.
constexpr int JpegLibrary = 105;
constexpr int TiffLibrary = 106;
constexpr int ZlibLibrary = 107;
// Gives the PDF the document's outline, so the book gets a table of contents.
constexpr int PdfOutline = 108;
// Only on Windows, where DjVuConvert.exe loads the libraries its EPUB writer
// links from its own folder.
constexpr int QtCoreLibrary = 109;
constexpr int ZipLibrary = 110;
} // namespace ToolResource

// The tool set of this platform, in deployment order. Deployment and clean-up
// both walk this table.
const std::vector<ToolFile> &toolSet();

// The table's row for an id; null when this platform has no such file.
const ToolFile *findToolFile(int resourceId);

// Opens an embedded tool file for streaming; null when the id is unknown or
// the executable does not carry the file.
std::unique_ptr<QIODevice> openToolResource(int resourceId);

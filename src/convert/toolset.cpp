/*
 * Describes the helper files built into the program and gives access to them. toolSet is the table
 * of files with their resource ids and paths, and toolSteps gives each id its own fixed four step
 * numbers. openToolResource finds a row by id and opens it from the ":/toolset/" resource tree.
 * Off Windows the library rows are absent, so there their ids find no row, while toolSteps still
 * answers for them.
 */
#include "convert/toolset.h"

#include <QFile>

#include <algorithm>

const std::vector<ToolFile> &toolSet()
{
    using namespace ToolResource;
    // The table is built once, on the first call, and stays for the program's life, which lets
    // findToolFile return pointers into it. The last field is true only for the three executables.
    static const std::vector<ToolFile> table = {
        { ConverterArchive, QStringLiteral("calibre.zip"),
            QStringLiteral("ZIP archive of the e-book converter tree, root holding ebook-convert.exe"), false },
        { DjVuConvert, QStringLiteral("DjVuConvert.exe"), QStringLiteral("DjVu-to-TIFF image converter"), true },
        { DjVuPlugin, QStringLiteral("Plugins/DjVu.dll"), QStringLiteral("DjVu reading plug-in of DjVuConvert.exe"),
            false },
        { Tiff2Pdf, QStringLiteral("tiff2pdf.exe"), QStringLiteral("TIFF-to-PDF converter"), true },
        { PdfOutline, QStringLiteral("PdfOutline.exe"), QStringLiteral("adds the document's outline to the PDF"),
            true },
#ifdef Q_OS_WIN
        { JpegLibrary, QStringLiteral("jpeg62.dll"), QStringLiteral("JPEG library for tiff2pdf.exe"), false },
        { TiffLibrary, QStringLiteral("libtiff3.dll"), QStringLiteral("TIFF library for tiff2pdf.exe"), false },
        { ZlibLibrary, QStringLiteral("zlib1.dll"), QStringLiteral("zlib for tiff2pdf.exe and zip.dll"), false },
        { QtCoreLibrary, QStringLiteral("Qt6Core.dll"), QStringLiteral("Qt Core for DjVuConvert.exe's EPUB writer"),
            false },
        { ZipLibrary, QStringLiteral("zip.dll"), QStringLiteral("libzip for DjVuConvert.exe's EPUB writer"), false },
#endif
    };
    return table;
}

ToolSteps toolSteps(int resourceId)
{
    using namespace ToolResource;
    // The classic seven files keep the numbers they have always had; files
    // added later take odd numbers the classic ones left free: the outline
    // tool's after the last of them, then the EPUB writer's libraries'.
    switch (resourceId) {
    case ConverterArchive:
        return { 110, 0, 112, 0 };
    case DjVuConvert:
        return { 114, 0, 116, 242 };
    case DjVuPlugin:
        return { 118, 120, 122, 244 };
    case Tiff2Pdf:
        return { 124, 0, 126, 246 };
    case JpegLibrary:
        return { 128, 0, 130, 248 };
    case TiffLibrary:
        return { 132, 0, 134, 250 };
    case ZlibLibrary:
        return { 136, 0, 138, 252 };
    case PdfOutline:
        return { 139, 0, 141, 253 };
    case QtCoreLibrary:
        return { 143, 0, 145, 243 };
    case ZipLibrary:
        return { 147, 0, 149, 245 };
    // An id outside the switch gets an empty-braced ToolSteps.
    default:
        return {};
    }
}

const ToolFile *findToolFile(int resourceId)
{
    const std::vector<ToolFile> &table = toolSet();
    const auto row = std::find_if(
        table.cbegin(), table.cend(), [resourceId](const ToolFile &file) { return file.resourceId == resourceId; });
    // Null means the id has no row in this platform's table.
    return row == table.cend() ? nullptr : &*row;
}

std::unique_ptr<QIODevice> openToolResource(int resourceId)
{
    const ToolFile *file = findToolFile(resourceId);
    if (!file)
        return nullptr;
    // The files are embedded uncompressed, so reading streams straight from
    // the executable's image instead of unpacking a copy into memory.
    auto device = std::make_unique<QFile>(QStringLiteral(":/toolset/") + file->relativePath);
    // An unknown id and a resource that will not open both yield null.
    if (!device->open(QIODevice::ReadOnly))
        return nullptr;
    return device;
}

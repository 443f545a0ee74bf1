#include "tiffbookwriter.h"

#include "converterror.h"
#include "removeonsignal.h"

#include <tiffio.h>

#include <system_error>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

TiffBookWriter::TiffBookWriter(const std::filesystem::path &target, int pageCount)
    : m_target(target)
    , m_pageCount(pageCount)
{
    m_temporary = target;
    m_temporary += ".part" + std::to_string(getpid());
    // Keep libtiff's own warnings off the one-line error contract.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
#ifdef _WIN32
    m_tiff = TIFFOpenW(m_temporary.c_str(), "w");
#else
    m_tiff = TIFFOpen(m_temporary.c_str(), "w");
#endif
    if (!m_tiff)
        throw ConvertError("cannot create " + m_temporary.string());
    removeOnSignal(m_temporary);
}

TiffBookWriter::~TiffBookWriter()
{
    if (m_tiff) {
        removeOnSignal({});
        TIFFClose(m_tiff);
        std::error_code ignored;
        std::filesystem::remove(m_temporary, ignored);
    }
}

void TiffBookWriter::setPageTags(const EncodedPage &page)
{
    TIFFSetField(m_tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(m_tiff, TIFFTAG_PAGENUMBER, uint16_t(m_written), uint16_t(m_pageCount));
    TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
    TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.height));
    TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
    TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, float(page.dpi));
    TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, float(page.dpi));
    TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(page.colour ? 3 : 1));
    TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    // Each strip is one whole JPEG stream with its own tables: tiff2pdf
    // mangles abbreviated streams that share a JPEGTables tag (a second
    // start-of-image marker), and calibre then drops those pages without
    // failing.
    TIFFSetField(m_tiff, TIFFTAG_JPEGTABLESMODE, 0);
    if (page.colour) {
        // YCbCr like any JPEG file, so PDF readers take the colours right.
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(m_tiff, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(2), uint16_t(2));
    } else {
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    }
}

// The strip is stored as compressed already; libtiff's own JPEG coder is
// not involved.
void TiffBookWriter::writePage(const EncodedPage &page)
{
    setPageTags(page);
    const tmsize_t size = tmsize_t(page.jpeg.size());
    if (TIFFWriteRawStrip(m_tiff, 0, const_cast<unsigned char *>(page.jpeg.data()), size) != size
        || !TIFFWriteDirectory(m_tiff))
        throw ConvertError("cannot write page " + std::to_string(m_written + 1) + " to " + m_temporary.string());
    ++m_written;
}

void TiffBookWriter::commit()
{
    TIFF *tiff = m_tiff;
    m_tiff = nullptr;
    removeOnSignal({});
    std::error_code error;
    if (TIFFFlush(tiff) != 1) {
        TIFFClose(tiff);
        std::filesystem::remove(m_temporary, error);
        throw ConvertError("cannot finish " + m_temporary.string());
    }
    TIFFClose(tiff);
    std::filesystem::rename(m_temporary, m_target, error);
    if (error) {
        std::filesystem::remove(m_temporary, error);
        throw ConvertError("cannot rename the result to " + m_target.string());
    }
}

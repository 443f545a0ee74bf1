#include "tiffbookwriter.h"

#include "converterror.h"

#include <tiffio.h>

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

int envInt(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

} // namespace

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
}

TiffBookWriter::~TiffBookWriter()
{
    if (m_tiff) {
        TIFFClose(m_tiff);
        std::error_code ignored;
        std::filesystem::remove(m_temporary, ignored);
    }
}

void TiffBookWriter::setPageTags(const RenderedPage &page, PageEncoding::Compression compression)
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
    const bool colour = page.pixels == RenderedPage::Pixels::Rgb24;
    TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(colour ? 3 : 1));
    TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(page.pixels == RenderedPage::Pixels::Bitonal ? 1 : 8));
    switch (compression) {
    case PageEncoding::Compression::Group4:
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        break;
    case PageEncoding::Compression::Jpeg:
        TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(m_tiff, TIFFTAG_JPEGQUALITY, envInt("DJVC_QUALITY", 75));
        if (colour) {
            TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(m_tiff, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(2), uint16_t(2));
            TIFFSetField(m_tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else {
            TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        }
        break;
    case PageEncoding::Compression::Deflate:
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        break;
    }
}

void TiffBookWriter::writePage(const RenderedPage &page, PageEncoding::Compression compression)
{
    setPageTags(page, compression);
    const tmsize_t size = tmsize_t(page.rowBytes()) * page.height;
    if (TIFFWriteEncodedStrip(m_tiff, 0, const_cast<unsigned char *>(page.data.data()), size) < 0
        || !TIFFWriteDirectory(m_tiff))
        throw ConvertError("cannot write page " + std::to_string(m_written + 1) + " to " + m_temporary.string());
    ++m_written;
}

void TiffBookWriter::commit()
{
    TIFF *tiff = m_tiff;
    m_tiff = nullptr;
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

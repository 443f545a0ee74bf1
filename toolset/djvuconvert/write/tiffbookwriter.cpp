#include "write/tiffbookwriter.h"

#include "common/converterror.h"
#include "write/removeonsignal.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

// More than a page's directory takes (about 250 bytes with its values), so
// that a page is never started that cannot end within the limit.
constexpr uint64_t kDirectoryRoom = 4096;

} // namespace

TiffBookWriter::TiffBookWriter(const std::filesystem::path &target, int pageCount, uint64_t classicLimit)
    : m_target(target)
    , m_pageCount(pageCount)
    , m_classicLimit(classicLimit)
{
    m_temporary = target;
    m_temporary += ".part" + std::to_string(getpid());
    // Keep libtiff's own warnings off the one-line error contract.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    m_tiff = open(m_temporary, "w");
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

TIFF *TiffBookWriter::open(const std::filesystem::path &path, const char *mode)
{
#ifdef _WIN32
    return TIFFOpenW(path.c_str(), mode);
#else
    return TIFFOpen(path.c_str(), mode);
#endif
}

// The strip is stored as compressed already; libtiff's own coders are not
// involved.
void TiffBookWriter::store(const Layout &layout, const unsigned char *strip, size_t size, int pageIndex)
{
    TIFFSetField(m_tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(m_tiff, TIFFTAG_PAGENUMBER, uint16_t(pageIndex), uint16_t(m_pageCount));
    TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, uint32_t(layout.width));
    TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, uint32_t(layout.height));
    TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(layout.height));
    TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, float(layout.dpi));
    TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, float(layout.dpi));
    TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(layout.colour ? 3 : 1));
    TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    // Each strip is one whole JPEG stream with its own tables: tiff2pdf
    // mangles abbreviated streams that share a JPEGTables tag (a second
    // start-of-image marker), and calibre then drops those pages without
    // failing.
    TIFFSetField(m_tiff, TIFFTAG_JPEGTABLESMODE, 0);
    if (layout.colour) {
        // YCbCr like any JPEG file, so PDF readers take the colours right.
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(m_tiff, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(2), uint16_t(2));
    } else {
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    }
    const tmsize_t length = tmsize_t(size);
    errno = 0;
    if (TIFFWriteRawStrip(m_tiff, 0, const_cast<unsigned char *>(strip), length) != length
        || !TIFFWriteDirectory(m_tiff))
        // The system's words ("No space left on device") tell the caller why.
        throw ConvertError("cannot write page " + std::to_string(pageIndex + 1) + " to " + m_temporary.string()
            + (errno ? std::string(": ") + std::strerror(errno) : std::string()));
}

void TiffBookWriter::writePage(const EncodedPage &page)
{
    const std::vector<unsigned char> &strip = page.jpegFile();
    if (strip.empty())
        throw ConvertError("page " + std::to_string(m_written.size() + 1) + " has no JPEG for the TIFF");
    if (!m_bigTiff) {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(m_temporary, error);
        if (!error && size + strip.size() + kDirectoryRoom > m_classicLimit)
            switchToBigTiff();
    }
    const Layout layout { page.width, page.height, page.dpi, page.colour };
    store(layout, strip.data(), strip.size(), int(m_written.size()));
    m_written.push_back(layout);
}

// Classic TIFF cannot be widened in place. The pages so far move to a new
// BigTIFF under the same temporary name, so that the signal handler still
// removes the one file that is there.
void TiffBookWriter::switchToBigTiff()
{
    const std::filesystem::path classic = m_temporary.string() + ".classic";
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    if (m_written.empty()) {
        m_tiff = open(m_temporary, "w8");
        if (!m_tiff)
            throw ConvertError("cannot create " + m_temporary.string());
        m_bigTiff = true;
        return;
    }
    std::error_code error;
    std::filesystem::rename(m_temporary, classic, error);
    std::unique_ptr<TIFF, void (*)(TIFF *)> source(error ? nullptr : open(classic, "r"), TIFFClose);
    // Closed before it is removed, which Windows requires.
    const auto discardClassic = [&] {
        source.reset();
        std::filesystem::remove(classic, error);
    };
#ifndef _WIN32
    // Still readable through the open handle; gone from the folder at once.
    std::filesystem::remove(classic, error);
#endif
    m_tiff = open(m_temporary, "w8");
    if (!source || !m_tiff) {
        discardClassic();
        throw ConvertError("cannot turn " + m_temporary.string() + " into a BigTIFF");
    }
    m_bigTiff = true;
    std::vector<unsigned char> strip;
    for (size_t pageIndex = 0; pageIndex < m_written.size(); ++pageIndex) {
        const tmsize_t size
            = TIFFSetDirectory(source.get(), tdir_t(pageIndex)) ? tmsize_t(TIFFRawStripSize64(source.get(), 0)) : -1;
        strip.resize(size_t(std::max<tmsize_t>(size, 0)));
        if (size <= 0 || TIFFReadRawStrip(source.get(), 0, strip.data(), size) != size) {
            discardClassic();
            throw ConvertError(
                "cannot read page " + std::to_string(pageIndex + 1) + " back from " + m_temporary.string());
        }
        store(m_written[pageIndex], strip.data(), strip.size(), int(pageIndex));
    }
    discardClassic();
}

void TiffBookWriter::commit()
{
    TIFF *tiff = m_tiff;
    m_tiff = nullptr;
    removeOnSignal({});
    std::error_code error;
    errno = 0;
    if (TIFFFlush(tiff) != 1) {
        const std::string cause = errno ? std::string(": ") + std::strerror(errno) : std::string();
        TIFFClose(tiff);
        std::filesystem::remove(m_temporary, error);
        throw ConvertError("cannot finish " + m_temporary.string() + cause);
    }
    TIFFClose(tiff);
    std::filesystem::rename(m_temporary, m_target, error);
    if (error) {
        std::filesystem::remove(m_temporary, error);
        throw ConvertError("cannot rename the result to " + m_target.string());
    }
}

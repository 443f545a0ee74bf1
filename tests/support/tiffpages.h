#pragma once

// Header only: the tests that include it link libtiff, the support library
// does not.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSize>
#include <QString>

#include <tiffio.h>

// Calls read(tiff, size) for every page of the TIFF at path, in order, and
// collects what it returns; none when the file cannot be opened.
template <typename Read> auto readEachTiffPage(const QString &path, Read read)
{
    QList<decltype(read(nullptr, QSize()))> pages;
    TIFFSetWarningHandler(nullptr);
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return pages;
    do {
        uint32_t width = 0;
        uint32_t height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        pages << read(tiff, QSize(int(width), int(height)));
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

// A TIFF page as a reader sees it.
struct TiffPage {
    QSize size;
    QByteArray rgb; // three bytes a pixel, rows top to bottom; empty when it cannot be decoded
};

inline QList<TiffPage> readTiffPages(const QString &path)
{
    return readEachTiffPage(path, [](TIFF *tiff, QSize size) {
        QList<uint32_t> raster(qsizetype(size.width()) * size.height());
        TiffPage page { size, {} };
        if (TIFFReadRGBAImageOriented(
                tiff, uint32_t(size.width()), uint32_t(size.height()), raster.data(), ORIENTATION_TOPLEFT, 0)) {
            page.rgb.reserve(raster.size() * 3);
            for (const uint32_t pixel : raster)
                page.rgb.append(char(TIFFGetR(pixel))).append(char(TIFFGetG(pixel))).append(char(TIFFGetB(pixel)));
        }
        return page;
    });
}

// A TIFF page as the file stores it: its size, compression and colours, and
// its one strip's bytes as they are (empty when they cannot be read).
struct StoredTiffPage {
    QSize size;
    uint16_t compression = 0;
    uint16_t photometric = 0;
    QByteArray strip {};
};

inline QList<StoredTiffPage> readStoredTiffPages(const QString &path)
{
    return readEachTiffPage(path, [](TIFF *tiff, QSize size) {
        StoredTiffPage page { size };
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &page.compression);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric);
        page.strip = QByteArray(qsizetype(TIFFRawStripSize64(tiff, 0)), '\0');
        if (TIFFReadRawStrip(tiff, 0, page.strip.data(), page.strip.size()) != page.strip.size())
            page.strip.clear();
        return page;
    });
}

#pragma once

// Header only: the tests that include it link libtiff, the support library
// does not.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSize>
#include <QString>

#include <tiffio.h>

// A TIFF page as the file stores it: its size, compression and colours, and
// its one strip's bytes as they are (empty when they cannot be read).
struct StoredTiffPage {
    QSize size;
    uint16_t compression = 0;
    uint16_t photometric = 0;
    QByteArray strip;
};

inline QList<StoredTiffPage> readStoredTiffPages(const QString &path)
{
    QList<StoredTiffPage> pages;
    TIFFSetWarningHandler(nullptr);
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return pages;
    do {
        uint32_t width = 0;
        uint32_t height = 0;
        StoredTiffPage page;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &page.compression);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric);
        page.size = QSize(int(width), int(height));
        page.strip = QByteArray(qsizetype(TIFFRawStripSize64(tiff, 0)), '\0');
        if (TIFFReadRawStrip(tiff, 0, page.strip.data(), page.strip.size()) != page.strip.size())
            page.strip.clear();
        pages << page;
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

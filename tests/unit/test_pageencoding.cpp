// DjVuConvert's page encoding on its own: a grey page reduced to a few grey
// levels keeps its ink where it was, in the PNG file and in the TIFF strip
// alike.

#include "pageencoding.h"

#include "support/djvufixtures.h"
#include "support/requiredtools.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

using namespace DjVuFixtures;

namespace {

RenderedPage greyPage(const QByteArray &grey, int width, int height, int greyBits)
{
    RenderedPage page;
    page.width = width;
    page.height = height;
    page.dpi = 150;
    page.pixels = RenderedPage::Pixels::Grey8;
    page.greyBits = greyBits;
    page.data = std::make_unique<unsigned char[]>(page.byteCount());
    std::copy(grey.cbegin(), grey.cend(), page.data.get());
    return page;
}

// The strip's packed levels spread back to 0..255, one byte a pixel.
QByteArray unpackStrip(const std::vector<unsigned char> &strip, int width, int height, int bits)
{
    const int rowBytes = (width * bits + 7) / 8;
    std::vector<unsigned char> packed(size_t(rowBytes) * size_t(height));
    uLongf size = uLongf(packed.size());
    if (uncompress(packed.data(), &size, strip.data(), uLong(strip.size())) != Z_OK || size != packed.size())
        return {};
    const int top = (1 << bits) - 1;
    QByteArray grey(qsizetype(width) * height, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            const int level = (packed[size_t(y) * size_t(rowBytes) + size_t(bit / 8)] >> (8 - bits - bit % 8)) & top;
            grey[qsizetype(y) * width + x] = char(level * 255 / top);
        }
    }
    return grey;
}

QByteArray pngPixels(const std::vector<unsigned char> &png)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return {};
    image.format = PNG_FORMAT_GRAY;
    QByteArray grey(qsizetype(PNG_IMAGE_SIZE(image)), '\0');
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
        return {};
    return grey;
}

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
};

JpegHeader jpegHeader(const std::vector<unsigned char> &jpeg)
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), (unsigned long)jpeg.size());
    jpeg_read_header(&info, TRUE);
    const JpegHeader header { int(info.image_width), int(info.image_height), info.num_components };
    jpeg_destroy_decompress(&info);
    return header;
}

// Where a stored pixel broke the rule, or an empty string: it may move by
// half a level's step at most, black and white stay as they are, and a
// pixel darker than mid-grey (ink) stays darker than it, a lighter one
// lighter.
QString misplacedPixel(const QByteArray &rendered, const QByteArray &stored, int width, int bits)
{
    if (stored.size() != rendered.size())
        return QStringLiteral("%1 pixels stored of %2").arg(stored.size()).arg(rendered.size());
    const double halfStep = 255.0 / ((1 << bits) - 1) / 2 + 0.5;
    for (qsizetype i = 0; i < rendered.size(); ++i) {
        const int before = uchar(rendered[i]);
        const int after = uchar(stored[i]);
        if (qAbs(before - after) > halfStep || (before == 0 && after != 0) || (before == 255 && after != 255)
            || (before < 128) != (after < 128))
            return QStringLiteral("pixel (%1, %2): %3 became %4").arg(i % width).arg(i / width).arg(before).arg(after);
    }
    return {};
}

} // namespace

class TestPageEncoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsEveryDarkPixelInPlace_data();
    void keepsEveryDarkPixelInPlace();
    void coloursStayJpeg();
};

void TestPageEncoding::keepsEveryDarkPixelInPlace_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QSize>("size");
    // Widths that end a row in the middle of a byte and on its edge.
    QTest::newRow("4 levels, row ends inside a byte") << 2 << QSize(427, 553);
    QTest::newRow("16 levels, odd width") << 4 << QSize(427, 553);
    QTest::newRow("4 levels, whole bytes") << 2 << QSize(600, 777);
}

// A bitonal page drawn at 300 dpi, rendered smaller by DjVuLibre as the
// converter renders it (its strokes smoothed into greys), then stored.
void TestPageEncoding::keepsEveryDarkPixelInPlace()
{
    QFETCH(int, bits);
    QFETCH(QSize, size);
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre\'s command-line tools are not installed");
    QTemporaryDir dir;
    const QString djvu = makeMultiPageDjVu(dir.path(), { FixturePage { PageKind::Bitonal, 1200, 1600, 300 } });
    QVERIFY(!djvu.isEmpty());
    const QByteArray rendered = renderGreyWithDdjvu(djvu, 1, size.width(), size.height());
    QVERIFY(rendered.count(char(0)) > 100);
    QVERIFY(std::count_if(rendered.cbegin(), rendered.cend(), [](char v) { return uchar(v) % 85 != 0; }) > 100);

    const EncodedPage encoded = encodePage(greyPage(rendered, size.width(), size.height(), bits));
    QCOMPARE(encoded.format, EncodedPage::Format::Png);
    QCOMPARE(encoded.bitsPerSample, bits);
    QVERIFY(!encoded.colour);
    const QString inPng = misplacedPixel(rendered, pngPixels(encoded.bytes), size.width(), bits);
    QVERIFY2(inPng.isEmpty(), qPrintable(QStringLiteral("PNG: ") + inPng));
    const QByteArray fromStrip = unpackStrip(encoded.strip, size.width(), size.height(), bits);
    QCOMPARE(fromStrip, pngPixels(encoded.bytes));
}

// A page with colour stays in colour, as a JPEG, and a grey page asked for
// as the cover also comes as a JPEG.
void TestPageEncoding::coloursStayJpeg()
{
    RenderedPage colour;
    colour.width = 40;
    colour.height = 30;
    colour.dpi = 100;
    colour.pixels = RenderedPage::Pixels::Rgb24;
    colour.data = std::make_unique<unsigned char[]>(colour.byteCount());
    for (size_t i = 0; i < colour.byteCount(); ++i)
        colour.data[i] = (unsigned char)(i % 3 == 0 ? 200 : 30);
    const EncodedPage encodedColour = encodePage(colour, true);
    QCOMPARE(encodedColour.format, EncodedPage::Format::Jpeg);
    QVERIFY(encodedColour.colour);
    const JpegHeader header = jpegHeader(encodedColour.bytes);
    QCOMPARE(QSize(header.width, header.height), QSize(40, 30));
    QCOMPARE(header.components, 3);

    const EncodedPage grey = encodePage(greyPage(QByteArray(40 * 30, char(90)), 40, 30, 2), true);
    QCOMPARE(grey.format, EncodedPage::Format::Png);
    const JpegHeader cover = jpegHeader(grey.coverJpeg);
    QCOMPARE(QSize(cover.width, cover.height), QSize(40, 30));
    QCOMPARE(cover.components, 1);
}

QTEST_GUILESS_MAIN(TestPageEncoding)
#include "test_pageencoding.moc"

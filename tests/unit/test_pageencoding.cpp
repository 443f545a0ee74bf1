// DjVuConvert's page encoding on its own: a grey page reduced to a few grey
// levels keeps its ink where it was, and its GIF holds exactly the levels of
// its PNG, read back by Qt's own GIF reader.

#include "encode/pageencoding.h"

#include "support/djvufixtures.h"
#include "support/lcg.h"
#include "support/requiredtools.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <png.h>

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

// Qt's own GIF reader's view of the file: one grey value a pixel.
QByteArray gifPixels(const std::vector<unsigned char> &gif, QSize *size)
{
    const QImage image = QImage::fromData(gif.data(), int(gif.size()), "GIF");
    *size = image.size();
    QByteArray grey(qsizetype(image.width()) * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            grey[qsizetype(y) * image.width() + x]
                = char(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) ? qRed(pixel) : 1);
        }
    }
    return grey;
}

// A GIF file walked through by hand: what a reader may be lenient about.
struct GifLayout {
    bool wellFormed = false; // GIF89a, global palette, one image, trailer at the very end
    QList<int> palette; // the grey of each entry, -1 for a colour
    bool interlaced = true;
    bool localPalette = true;
    int codeSize = 0;
    QByteArray codes; // the image's LZW data, sub-blocks joined
};

// Reads the LZW codes as a strict decoder does, tracking only how many
// strings its table holds and so how wide the next code is: -1 unless every
// code is one the table has, the stream ends with the end code in the last
// byte, and nothing follows it. Else how many times the table started over.
int lzwClears(const QByteArray &data, int codeSize)
{
    const int clear = 1 << codeSize;
    int width = codeSize + 1;
    int next = clear + 2;
    bool first = true;
    int clears = -1;
    qsizetype bit = 0;
    while (bit + width <= data.size() * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((uchar(data[bit / 8]) >> (bit % 8)) & 1) << i;
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            first = true;
            ++clears;
        } else if (code == clear + 1) {
            return clears >= 0 && (bit + 7) / 8 == data.size() ? clears : -1;
        } else if (clears < 0 || code > next || (first && code >= clear)) {
            return -1;
        } else if (first) {
            first = false;
        } else if (next < 4096 && ++next == 1 << width && width < 12) {
            ++width;
        }
    }
    return -1;
}

GifLayout gifLayout(const std::vector<unsigned char> &gif)
{
    GifLayout layout;
    const auto at = [&gif](size_t i) { return i < gif.size() ? int(gif[i]) : -1; };
    if (gif.size() < 13 || std::string(gif.begin(), gif.begin() + 6) != "GIF89a" || !(at(10) & 0x80))
        return layout;
    size_t pos = 13;
    for (int entry = 0; entry < 2 << (at(10) & 7); ++entry, pos += 3)
        layout.palette << (at(pos) == at(pos + 1) && at(pos + 1) == at(pos + 2) ? at(pos) : -1);
    if (at(pos) != 0x2C)
        return layout;
    layout.interlaced = at(pos + 9) & 0x40;
    layout.localPalette = at(pos + 9) & 0x80;
    pos += 10;
    layout.codeSize = at(pos++);
    for (int length = at(pos); length > 0 && pos + size_t(length) < gif.size(); length = at(pos)) {
        layout.codes.append(reinterpret_cast<const char *>(gif.data()) + pos + 1, length);
        pos += size_t(length) + 1;
    }
    layout.wellFormed = at(pos) == 0 && at(pos + 1) == 0x3B && pos + 2 == gif.size();
    return layout;
}

// The same levels in the GIF as in the PNG, pixel for pixel, and the GIF in
// the form every reader takes.
QString gifDifference(const RenderedPage &page)
{
    const EncodedPage png = encodePage(page, EncodedPage::Format::Png, ExtraJpeg::None);
    const EncodedPage gif = encodePage(page, EncodedPage::Format::Gif, ExtraJpeg::None);
    if (gif.format != EncodedPage::Format::Gif || gif.width != page.width || gif.height != page.height)
        return QStringLiteral("not a GIF of the page's size");
    const GifLayout layout = gifLayout(gif.bytes);
    QList<int> levels;
    for (int level = 0; level < 1 << page.greyBits; ++level)
        levels << level * 255 / ((1 << page.greyBits) - 1);
    if (!layout.wellFormed || layout.interlaced || layout.localPalette)
        return QStringLiteral("not one plain image in a well-formed GIF89a");
    if (layout.palette != levels)
        return QStringLiteral("palette is not the %1 grey levels").arg(levels.size());
    if (layout.codeSize != qMax(2, page.greyBits))
        return QStringLiteral("LZW code size %1").arg(layout.codeSize);
    if (lzwClears(layout.codes, layout.codeSize) < 0)
        return QStringLiteral("LZW codes a strict decoder refuses");
    QSize size;
    const QByteArray fromGif = gifPixels(gif.bytes, &size);
    if (size != QSize(page.width, page.height))
        return QStringLiteral("Qt reads a GIF of %1x%2").arg(size.width()).arg(size.height());
    const QByteArray fromPng = pngPixels(png.bytes);
    for (qsizetype i = 0; i < fromPng.size(); ++i) {
        if (fromGif[i] != fromPng[i])
            return QStringLiteral("pixel (%1, %2): %3 in the PNG, %4 in the GIF")
                .arg(i % page.width)
                .arg(i / page.width)
                .arg(uchar(fromPng[i]))
                .arg(uchar(fromGif[i]));
    }
    return {};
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
    void gifHoldsThePngLevels_data();
    void gifHoldsThePngLevels();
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
// converter renders it (its strokes smoothed into greys), then stored as PNG
// and as GIF.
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

    const RenderedPage page = greyPage(rendered, size.width(), size.height(), bits);
    const EncodedPage encoded = encodePage(page, EncodedPage::Format::Png, ExtraJpeg::None);
    QCOMPARE(encoded.format, EncodedPage::Format::Png);
    QVERIFY(!encoded.colour);
    QVERIFY(encoded.jpeg.empty());
    const QString inPng = misplacedPixel(rendered, pngPixels(encoded.bytes), size.width(), bits);
    QVERIFY2(inPng.isEmpty(), qPrintable(QStringLiteral("PNG: ") + inPng));
    const QString inGif = gifDifference(page);
    QVERIFY2(inGif.isEmpty(), qPrintable(QStringLiteral("GIF: ") + inGif));
}

void TestPageEncoding::gifHoldsThePngLevels_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("fillsTable");

    // Noise leaves LZW little to join: these pages take many more codes
    // than its table holds, so it has to start over again and again.
    QTest::newRow("4 levels, noise") << 2 << QSize(1013, 97) << "noise" << true;
    QTest::newRow("16 levels, noise") << 4 << QSize(389, 211) << "noise" << true;
    // Long runs make long strings and widen the codes step by step.
    QTest::newRow("4 levels, gradient, odd width") << 2 << QSize(427, 553) << "gradient" << false;
    QTest::newRow("16 levels, gradient") << 4 << QSize(1000, 1400) << "gradient" << true;
    QTest::newRow("one pixel") << 2 << QSize(1, 1) << "gradient" << false;
    QTest::newRow("one column") << 4 << QSize(1, 999) << "noise" << false;
    // Eleven levels, no two in a row twice: the last code takes the table to
    // 16 strings as the decoder reads it, so the end code is 5 bits wide,
    // and the last byte ends where 4 bits would have ended.
    QTest::newRow("codes widen for the end code") << 2 << QSize(11, 1) << "0 1 2 3 0 2 1 3 1 0 3" << false;
}

void TestPageEncoding::gifHoldsThePngLevels()
{
    QFETCH(int, bits);
    QFETCH(QSize, size);
    QFETCH(QString, pattern);
    QFETCH(bool, fillsTable);
    QByteArray grey(qsizetype(size.width()) * size.height(), '\0');
    Lcg random(quint32(size.width() * 31 + bits));
    const QStringList levels = pattern.split(u' ');
    for (qsizetype i = 0; i < grey.size(); ++i) {
        if (pattern == QLatin1String("noise"))
            grey[i] = char(random.next(256));
        else if (pattern == QLatin1String("gradient"))
            grey[i] = char((i % size.width()) * 3 / 4 + i / size.width() / 8);
        else
            grey[i] = char(levels[i].toInt() * 255 / ((1 << bits) - 1));
    }
    const RenderedPage page = greyPage(grey, size.width(), size.height(), bits);

    const QString difference = gifDifference(page);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const GifLayout layout = gifLayout(encodePage(page, EncodedPage::Format::Gif, ExtraJpeg::None).bytes);
    const int clears = lzwClears(layout.codes, layout.codeSize);
    QVERIFY2(
        fillsTable ? clears > 1 : clears == 0, qPrintable(QStringLiteral("table started over %1 times").arg(clears)));
}

// A page with colour stays in colour, as a JPEG, whatever grey pages become;
// a grey page asked for as a JPEG as well (the TIFF's strip, the cover)
// comes as a grey one, and one asked for as a JPEG only is just that.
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
    for (const EncodedPage::Format greyFormat : { EncodedPage::Format::Png, EncodedPage::Format::Gif }) {
        const EncodedPage encodedColour = encodePage(colour, greyFormat, ExtraJpeg::Cover);
        QCOMPARE(encodedColour.format, EncodedPage::Format::Jpeg);
        QVERIFY(encodedColour.colour);
        QVERIFY(encodedColour.jpeg.empty());
        QCOMPARE(&encodedColour.jpegFile(), &encodedColour.bytes);
        const JpegHeader header = jpegHeader(encodedColour.bytes);
        QCOMPARE(QSize(header.width, header.height), QSize(40, 30));
        QCOMPARE(header.components, 3);
    }

    const RenderedPage greyRendered = greyPage(QByteArray(40 * 30, char(90)), 40, 30, 2);
    for (const EncodedPage::Format greyFormat : { EncodedPage::Format::Png, EncodedPage::Format::Gif }) {
        const EncodedPage grey = encodePage(greyRendered, greyFormat, ExtraJpeg::Cover);
        QCOMPARE(grey.format, greyFormat);
        const JpegHeader alongside = jpegHeader(grey.jpegFile());
        QCOMPARE(QSize(alongside.width, alongside.height), QSize(40, 30));
        QCOMPARE(alongside.components, 1);
    }
    const EncodedPage greyJpeg = encodePage(greyRendered, EncodedPage::Format::Jpeg, ExtraJpeg::Cover);
    QCOMPARE(greyJpeg.format, EncodedPage::Format::Jpeg);
    QVERIFY(!greyJpeg.colour);
    QVERIFY(greyJpeg.jpeg.empty());
    QCOMPARE(jpegHeader(greyJpeg.bytes).components, 1);
}

QTEST_GUILESS_MAIN(TestPageEncoding)
#include "test_pageencoding.moc"

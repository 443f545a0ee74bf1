// DjVuConvert's TIFF writer on its own: books that pass the 4 GiB of classic
// TIFF go on as BigTIFF. The limit is lowered here so that a few small pages
// pass it; nothing near 4 GiB is written.

#include "common/converterror.h"
#include "encode/pageencoding.h"
#include "write/tiffbookwriter.h"

#include "support/requiredtools.h"
#include "support/tiffpages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

namespace {

// Grey and colour pages of different sizes, each with its own pattern. The
// grey pages come as the converter makes them: a grey JPEG only, or a PNG or
// GIF for the picture folder with a JPEG beside it.
QList<EncodedPage> makePages()
{
    const EncodedPage::Format greyFormats[] = { EncodedPage::Format::Jpeg, EncodedPage::Format::Jpeg,
        EncodedPage::Format::Png, EncodedPage::Format::Jpeg, EncodedPage::Format::Gif };
    QList<EncodedPage> pages;
    for (int i = 0; i < 5; ++i) {
        RenderedPage page;
        const bool colour = i % 2 == 1;
        page.width = colour ? 200 + i * 10 : 300;
        page.height = colour ? 150 : 400 + i * 10;
        page.dpi = colour ? 150 : 300;
        page.pixels = colour ? RenderedPage::Pixels::Rgb24 : RenderedPage::Pixels::Grey8;
        page.data = std::make_unique<unsigned char[]>(page.byteCount());
        for (size_t at = 0; at < page.byteCount(); ++at)
            page.data[at] = (unsigned char)((at * (i + 3) / 7) % 251);
        page.greyBits = i == 2 ? 4 : 2;
        pages << encodePage(
            page, greyFormats[i], greyFormats[i] != EncodedPage::Format::Jpeg ? ExtraJpeg::StandIn : ExtraJpeg::None);
    }
    return pages;
}

QByteArray bytesOf(const std::vector<unsigned char> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
}

// 42 in the header for classic TIFF, 43 for BigTIFF.
int tiffVersion(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(4);
    return header.startsWith("II") ? uchar(header[2]) : 0;
}

} // namespace

class TestTiffBookWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void goesOnAsBigTiffPastTheLimit_data();
    void goesOnAsBigTiffPastTheLimit();

private:
    QList<EncodedPage> m_pages;
};

void TestTiffBookWriter::initTestCase()
{
    TIFFSetWarningHandler(nullptr);
    m_pages = makePages();
}

void TestTiffBookWriter::goesOnAsBigTiffPastTheLimit_data()
{
    QTest::addColumn<quint64>("limit");
    QTest::addColumn<bool>("bigTiff");

    quint64 firstThree = 0;
    for (int i = 0; i < 3; ++i)
        firstThree += m_pages[i].jpegFile().size();
    QTest::newRow("within the limit") << quint64(TiffBookWriter::kClassicLimit) << false;
    QTest::newRow("passing it midway") << firstThree << true;
    QTest::newRow("passing it with the first page") << quint64(1) << true;
}

// Every page must come out whole and in its place whichever way the book is
// written, and tiff2pdf (the next step of the chain) must read it.
void TestTiffBookWriter::goesOnAsBigTiffPastTheLimit()
{
    QFETCH(quint64, limit);
    QFETCH(bool, bigTiff);
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/book.tif");
    {
        TiffBookWriter writer(QFile::encodeName(target).toStdString(), int(m_pages.size()), limit);
        for (const EncodedPage &page : std::as_const(m_pages))
            writer.writePage(page);
        QCOMPARE(writer.isBigTiff(), bigTiff);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        writer.commit();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("book.tif") });
    QCOMPARE(tiffVersion(target), bigTiff ? 43 : 42);

    const QList<StoredTiffPage> stored = readStoredTiffPages(target);
    QCOMPARE(stored.size(), m_pages.size());
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(stored[i].size, QSize(m_pages[i].width, m_pages[i].height));
        QCOMPARE(stored[i].photometric == PHOTOMETRIC_YCBCR, m_pages[i].colour);
        QVERIFY2(stored[i].strip == bytesOf(m_pages[i].jpegFile()),
            qPrintable(QStringLiteral("page %1 is not the JPEG stream given").arg(i + 1)));
    }

    const QString tiff2pdf = QStandardPaths::findExecutable(QStringLiteral("tiff2pdf"));
    QUARVEL_SKIP_WITHOUT_TOOL(!tiff2pdf.isEmpty(), "tiff2pdf is not installed");
    const QString pdf = dir.path() + QStringLiteral("/book.pdf");
    QCOMPARE(QProcess::execute(tiff2pdf, { QStringLiteral("-z"), target, QStringLiteral("-o"), pdf }), 0);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("/DCTDecode"), m_pages.size());
}

QTEST_GUILESS_MAIN(TestTiffBookWriter)
#include "test_tiffbookwriter.moc"

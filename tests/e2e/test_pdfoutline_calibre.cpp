// What calibre's ebook-convert makes of the outline PdfOutline.exe gives a
// PDF that tiff2pdf wrote from scanned pages: the EPUB's table of contents.

#include "support/requiredtools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <tiffio.h>

namespace {

// The outline tool that makeBook runs on the PDF from tiff2pdf; initTestCase does not check for
// it.
const QString kTool = QStringLiteral(QUARVEL_TOOLSET_DIR "/PdfOutline.exe");
// The data rows' page fields (the second field of each entry) stay within these five pages.
const int kPageCount = 5;

// Grey pages, each with a black bar at a height of its own, as tiff2pdf gets
// them from DjVuConvert.
bool writeScanTiff(const QString &path)
{
    const uint32_t width = 300;
    const uint32_t height = 400;
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    bool written = true;
    // A failing scanline stops both loops, and the directory of a page is written only when all
    // its rows went in.
    for (int page = 0; page < kPageCount && written; ++page) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(kPageCount));
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0f);
        QByteArray row(width, char(255));
        for (uint32_t y = 0; y < height && written; ++y) {
            const bool bar = y >= uint32_t(40 + page * 60) && y < uint32_t(80 + page * 60);
            row.fill(bar ? char(0) : char(255));
            row.fill(char(0), 20);
            written = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
        }
        written = written && TIFFWriteDirectory(tiff);
    }
    // Closed on every path once opened, so a partly written file is still released.
    TIFFClose(tiff);
    return written;
}

// An empty environment means the process inherits the test's own. A run that times out after five
// minutes counts as a failure, like a crash or a nonzero exit, and its merged output goes to the
// warning log.
bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(300000);
    const bool succeeded = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!succeeded)
        qWarning().noquote() << program << "failed:" << process.readAll();
    return succeeded;
}

// The exit status is not checked: the result is whatever unzip printed on standard output within a
// minute.
QByteArray unzipEntry(const QString &archive, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), archive, entry });
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// unzip -Z1 lists one entry name per line. The first name ending in .ncx is returned, or an empty
// string when there is none, which the test rejects.
QString ncxEntryOf(const QString &epub)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), { QStringLiteral("-Z1"), epub });
    unzip.waitForFinished(60000);
    const QStringList entries = QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n');
    for (const QString &entry : entries) {
        if (entry.endsWith(QStringLiteral(".ncx")))
            return entry;
    }
    return {};
}

// The navigation map of an NCX file as "title{children},next".
QString describeNavMap(const QByteArray &ncx)
{
    // hasChild works as a stack with one flag per open navPoint. Tracing "Один,Два{Три}": the
    // first navPoint opens with an empty stack and nothing written, so it adds nothing. Its end
    // pops false. The second adds ',' since text exists. Its nested navPoint sees false on top,
    // adds '{' and sets the flag. Closing the outer one pops true and adds '}'.
    QXmlStreamReader xml(ncx);
    QString described;
    // Whether the navPoint open at each depth has shown a child yet.
    QList<bool> hasChild;
    // Only navPoint text inside navMap counts, so the document title's text element is left out.
    bool inMap = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement() && name == u"navMap") {
            inMap = true;
        } else if (inMap && xml.isStartElement() && name == u"navPoint") {
            if (!hasChild.isEmpty()) {
                described += hasChild.last() ? u',' : u'{';
                hasChild.last() = true;
            } else if (!described.isEmpty()) {
                described += u',';
            }
            hasChild.append(false);
        } else if (inMap && xml.isEndElement() && name == u"navPoint") {
            if (hasChild.takeLast())
                described += u'}';
        } else if (inMap && xml.isStartElement() && name == u"text") {
            // readElementText consumes the element up to its end tag, so the loop next sees what
            // follows it.
            described += xml.readElementText().trimmed();
        } else if (xml.isEndElement() && name == u"navMap") {
            inMap = false;
        }
    }
    // On malformed XML the result names the error instead of a partial description, which the
    // comparison then shows.
    return xml.hasError() ? QStringLiteral("unreadable NCX: ") + xml.errorString() : described;
}

} // namespace

class PdfOutlineCalibreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void outlineBecomesTheTableOfContents_data();
    void outlineBecomesTheTableOfContents();

private:
    QString makeBook(const QByteArray &info, const QStringList &options);

    QString m_ebookConvert;
    QString m_tiff2pdf;
    // Recreated for each data row, since makeBook reuses the same file names in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void PdfOutlineCalibreTest::initTestCase()
{
    m_ebookConvert = QStandardPaths::findExecutable(QStringLiteral("ebook-convert"));
    m_tiff2pdf = QStandardPaths::findExecutable(QStringLiteral("tiff2pdf"));
    const bool toolsFound = !m_ebookConvert.isEmpty() && !m_tiff2pdf.isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
    QUARVEL_SKIP_WITHOUT_TOOL(toolsFound, "calibre's ebook-convert, tiff2pdf or unzip is not installed");
}

void PdfOutlineCalibreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The EPUB calibre makes of the scanned pages with the outline of info.
QString PdfOutlineCalibreTest::makeBook(const QByteArray &info, const QStringList &options)
{
    // Each step feeds the next: info.txt and scan.tif, then tiff2pdf writes scan.pdf, the outline
    // tool writes book.pdf, and calibre writes book.epub. Any failing step returns an empty path,
    // which the test rejects.
    const QDir dir(m_dir->path());
    QFile infoFile(dir.filePath(QStringLiteral("info.txt")));
    // A short write counts as a failure as much as a failed open.
    if (!infoFile.open(QIODevice::WriteOnly) || infoFile.write(info) != info.size())
        return {};
    infoFile.close();
    const QString tiff = dir.filePath(QStringLiteral("scan.tif"));
    const QString scan = dir.filePath(QStringLiteral("scan.pdf"));
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    const QString epub = dir.filePath(QStringLiteral("book.epub"));
    if (!writeScanTiff(tiff) || !run(m_tiff2pdf, { QStringLiteral("-o"), scan, tiff })
        || !run(kTool, { scan, infoFile.fileName(), pdf }))
        return {};

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets calibre's Qt parts run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // calibre's settings and temporary files stay in this test's folder.
    environment.insert(QStringLiteral("CALIBRE_CONFIG_DIRECTORY"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("CALIBRE_TEMP_DIR"), m_dir->path());
    // calibre names its own entries in the language of the locale.
    environment.remove(QStringLiteral("LANGUAGE"));
    // With LANGUAGE removed and the C locale set, the last data row can expect calibre's entry in
    // English.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!run(m_ebookConvert, QStringList { pdf, epub } + options, environment))
        return {};
    return epub;
}

void PdfOutlineCalibreTest::outlineBecomesTheTableOfContents_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");

    // Each entry line holds its nesting level, then a page, then the title. Here the levels 1, 2,
    // 3, 2, 1 give the nesting in the expected string, written in describeNavMap's form.
    QTest::newRow("nested, Cyrillic and CJK")
        << QByteArray("title\tКнига\n"
                      "entry\t1\t1\tГлава первая\n"
                      "entry\t2\t2\t第一節\n"
                      "entry\t3\t2\tПункт α\n"
                      "entry\t2\t3\tSection é\n"
                      "entry\t1\t4\t第二章\n")
        << QStringList() << QStringLiteral("Глава первая{第一節{Пункт α},Section é},第二章");
    // calibre takes the outline as its table of contents from three entries on.
    QTest::newRow("three entries") << QByteArray("entry\t1\t1\tОдин\n"
                                                 "entry\t1\t3\tДва\n"
                                                 "entry\t2\t4\tТри\n")
                                   << QStringList() << QStringLiteral("Один,Два{Три}");
    // With fewer calibre drops the outline itself, but the book's pages end
    // with the outline's list of links (pdftohtml adds it), and calibre makes
    // its own flat table of contents of those links when it finds fewer
    // chapters than its --toc-threshold (6).
    QTest::newRow("two entries, nesting lost") << QByteArray("entry\t1\t1\tОдин\n"
                                                             "entry\t2\t3\tДва\n")
                                               << QStringList() << QStringLiteral("Один,Два");
    // Without that, two entries give no table of contents but calibre's own
    // entry for the start of the book.
    QTest::newRow("two entries, no links taken")
        << QByteArray("entry\t1\t1\tОдин\n"
                      "entry\t2\t3\tДва\n")
        << QStringList { QStringLiteral("--toc-threshold"), QStringLiteral("0") } << QStringLiteral("Start");
}

void PdfOutlineCalibreTest::outlineBecomesTheTableOfContents()
{
    QFETCH(QByteArray, info);
    QFETCH(QStringList, options);
    QFETCH(QString, expected);

    // An empty path from any tool in the chain fails here, before the NCX is looked for.
    const QString epub = makeBook(info, options);
    QVERIFY(!epub.isEmpty());
    const QString ncxEntry = ncxEntryOf(epub);
    QVERIFY(!ncxEntry.isEmpty());
    QCOMPARE(describeNavMap(unzipEntry(epub, ncxEntry)), expected);
}

// GUI-less main, since only external processes and files are involved.
QTEST_GUILESS_MAIN(PdfOutlineCalibreTest)
#include "test_pdfoutline_calibre.moc"

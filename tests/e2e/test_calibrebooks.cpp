// What calibre's ebook-convert really writes for a PDF of page pictures,
// read back with the program's book reader: one picture per page in page
// order in every format, the title and authors given, and the PDF's outline
// as the table of contents. calibre takes seconds for each book, so the
// books are made once.
#include "book/readbook.h"
#include "support/filecontents.h"
#include "support/imagepdf.h"
#include "support/requiredtools.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Title = QStringLiteral("Field Notes: Über alles");
const QStringList Authors { QStringLiteral("Ann Author"), QStringLiteral("Zoë Writer") };
const QStringList TocTitles { QStringLiteral("Chapter One"), QStringLiteral("Chapter Two"),
    QStringLiteral("Section Two A"), QStringLiteral("Chapter Three") };
const QList<int> TocPages { 0, 2, 3, 4 };
const QList<int> TocLevels { 0, 0, 1, 0 };

// Five pages, each of its own size, so that sizes tell the order.
QList<ImagePdf::Page> fivePages()
{
    QList<ImagePdf::Page> pages;
    for (int i = 0; i < 5; ++i)
        pages.append({ 400 + 20 * i, 560 + 10 * i });
    return pages;
}

struct Conversion {
    const char *name;
    QString output;
    QStringList options;
};

} // namespace

Q_DECLARE_METATYPE(BookFormat)

class CalibreBooksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyPageOnceInOrder_data();
    void everyPageOnceInOrder();
    void truncatedBooksAreUnreadable_data();
    void truncatedBooksAreUnreadable();

private:
    void addBookRows();

    QTemporaryDir m_dir;
};

void CalibreBooksTest::initTestCase()
{
    const QString converter = QStandardPaths::findExecutable(QStringLiteral("ebook-convert"));
    QUARVEL_SKIP_WITHOUT_TOOL(!converter.isEmpty(), "calibre's ebook-convert is not installed");
    QVERIFY(m_dir.isValid());
    const QString pdf = m_dir.filePath(QStringLiteral("field notes.pdf"));
    QList<ImagePdf::OutlineItem> outline;
    for (int i = 0; i < TocTitles.size(); ++i)
        outline.append({ TocTitles[i], TocPages[i], TocLevels[i] });
    QVERIFY(writeFile(pdf, ImagePdf::imagePdf(fivePages(), outline)));
    const QString cover = m_dir.filePath(QStringLiteral("cover.bmp"));
    QVERIFY(writeFile(cover, ImagePdf::pageBmp(fivePages().first(), 0)));

    const QList<Conversion> conversions {
        { "MOBI", QStringLiteral("book.mobi"), {} },
        // What the program's launcher asks for.
        { "MOBI keeping the pictures", QStringLiteral("kept.mobi"), { QStringLiteral("--mobi-keep-original-images") } },
        { "MOBI 6 and KF8", QStringLiteral("joint.mobi"),
            { QStringLiteral("--mobi-file-type"), QStringLiteral("both") } },
        { "MOBI with the first page as cover", QStringLiteral("cover.mobi"), { QStringLiteral("--cover"), cover } },
        { "AZW3", QStringLiteral("book.azw3"), {} },
        { "EPUB", QStringLiteral("book.epub"), {} },
        { "EPUB 3", QStringLiteral("book3.epub"), { QStringLiteral("--epub-version"), QStringLiteral("3") } },
    };
    for (const Conversion &conversion : conversions) {
        QProcess calibre;
        calibre.setProcessChannelMode(QProcess::MergedChannels);
        calibre.start(converter,
            QStringList { pdf, m_dir.filePath(conversion.output), QStringLiteral("--title"), Title,
                QStringLiteral("--authors"), Authors.join(QStringLiteral(" & ")) }
                + conversion.options);
        QVERIFY2(calibre.waitForFinished(600000), conversion.name);
        QVERIFY2(calibre.exitStatus() == QProcess::NormalExit && calibre.exitCode() == 0,
            qPrintable(QString::fromUtf8(calibre.readAll().right(2000))));
    }
}

void CalibreBooksTest::addBookRows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<bool>("keepsNesting");
    QTest::addColumn<bool>("hasCover");

    // calibre flattens the contents of a MOBI 6 part.
    QTest::newRow("MOBI") << m_dir.filePath(QStringLiteral("book.mobi")) << BookFormat::Mobi << false << false;
    QTest::newRow("MOBI keeping the pictures")
        << m_dir.filePath(QStringLiteral("kept.mobi")) << BookFormat::Mobi << false << false;
    QTest::newRow("MOBI 6 part of a joint file")
        << m_dir.filePath(QStringLiteral("joint.mobi")) << BookFormat::Mobi << false << false;
    QTest::newRow("KF8 part of a joint file")
        << m_dir.filePath(QStringLiteral("joint.mobi")) << BookFormat::Azw3 << true << false;
    QTest::newRow("MOBI with a cover") << m_dir.filePath(QStringLiteral("cover.mobi")) << BookFormat::Mobi << false
                                       << true;
    QTest::newRow("AZW3") << m_dir.filePath(QStringLiteral("book.azw3")) << BookFormat::Azw3 << true << false;
    // calibre gives every EPUB a cover, drawn with title and authors.
    QTest::newRow("EPUB") << m_dir.filePath(QStringLiteral("book.epub")) << BookFormat::Epub << true << true;
    QTest::newRow("EPUB 3") << m_dir.filePath(QStringLiteral("book3.epub")) << BookFormat::Epub << true << true;
}

void CalibreBooksTest::everyPageOnceInOrder_data()
{
    addBookRows();
}

void CalibreBooksTest::everyPageOnceInOrder()
{
    QFETCH(QString, path);
    QFETCH(BookFormat, format);
    QFETCH(bool, keepsNesting);
    QFETCH(bool, hasCover);

    const BookContents book = readBook(path, format);
    QVERIFY2(book.readable, qPrintable(book.problem));
    QCOMPARE(book.title, Title);
    QCOMPARE(book.authors, Authors);

    const QList<ImagePdf::Page> pages = fivePages();
    QCOMPARE(book.pages.size(), pages.size());
    QSet<QByteArray> digests;
    QSet<QString> sources;
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(book.pages[i].size, QSize(pages[i].width, pages[i].height));
        digests.insert(book.pages[i].digest);
        sources.insert(book.pages[i].source);
    }
    QCOMPARE(digests.size(), pages.size());

    // The cover is kept apart from the pages. Given the first page as cover,
    // calibre's MOBI holds a byte-identical copy of that page's picture in a
    // record of its own (and a thumbnail): counting picture records would
    // count the first page twice.
    QCOMPARE(book.cover.has_value(), hasCover);
    if (book.cover)
        QVERIFY(!sources.contains(book.cover->source));

    QCOMPARE(book.toc.size(), TocTitles.size());
    for (int i = 0; i < TocTitles.size(); ++i) {
        QCOMPARE(book.toc[i].title, TocTitles[i]);
        QCOMPARE(book.toc[i].pageIndex, TocPages[i]);
        if (keepsNesting)
            QCOMPARE(book.toc[i].level, TocLevels[i]);
    }
}

void CalibreBooksTest::truncatedBooksAreUnreadable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<BookFormat>("format");
    QTest::addColumn<double>("kept");

    const QList<QPair<QString, BookFormat>> books { { QStringLiteral("book.mobi"), BookFormat::Mobi },
        { QStringLiteral("joint.mobi"), BookFormat::Azw3 }, { QStringLiteral("book.azw3"), BookFormat::Azw3 },
        { QStringLiteral("book.epub"), BookFormat::Epub } };
    for (const auto &[name, format] : books) {
        for (const double kept : { 0.01, 0.25, 0.5, 0.75, 0.95 })
            QTest::addRow("%s cut at %.0f %%", qPrintable(name), kept * 100) << m_dir.filePath(name) << format << kept;
    }
}

// A cut before the end marker (the last four bytes of a MOBI) or anywhere
// in an EPUB.
void CalibreBooksTest::truncatedBooksAreUnreadable()
{
    QFETCH(QString, path);
    QFETCH(BookFormat, format);
    QFETCH(double, kept);
    const QByteArray whole = readFile(path);
    QVERIFY(whole.size() > 1000);
    const QString cut = path + QStringLiteral(".cut");
    QFile::remove(cut);
    QVERIFY(writeFile(cut, whole.left(qsizetype((whole.size() - 4) * kept))));
    const BookContents book = readBook(cut, format);
    QVERIFY(!book.readable);
    QVERIFY(!book.problem.isEmpty());
}

QTEST_GUILESS_MAIN(CalibreBooksTest)
#include "test_calibrebooks.moc"

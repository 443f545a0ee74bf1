#include "book/readbook.h"
#include "convert/runandwait.h"
#include "support/djvufixtures.h"
#include "support/requiredtools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace DjVuFixtures;

namespace {

const QString ToolsetDir = QStringLiteral(QUARVEL_TOOLSET_DIR);

} // namespace

// The three tools of the tool set, started as the conversion run starts them,
// turn a small document into a MOBI book with every page in it. Every path
// holds spaces, a quote and shell syntax, which must reach the tools as
// plain characters.
class ToolchainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentBecomesAMobiBookWithEveryPage();
};

void ToolchainTest::documentBecomesAMobiBookWithEveryPage()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString work = root.filePath(QStringLiteral("work \"folder\" $(x)"));
    const QString sources = root.filePath(QStringLiteral("my books; 'one'"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QDir().mkpath(sources));

    const QList<FixturePage> pages { { PageKind::Bitonal }, { PageKind::Colour }, { PageKind::Bitonal, 800, 600 } };
    const QString source = makeMultiPageDjVu(sources, pages, QStringLiteral("field notes -v"));
    QVERIFY(!source.isEmpty());
    const QString base = QStringLiteral("field notes -v");
    const QString tiff = work + u'/' + base + QStringLiteral(".tif");
    const QString pdf = work + u'/' + base + QStringLiteral(".pdf");
    const QString mobi = sources + u'/' + base + QStringLiteral(".mobi");

    QCOMPARE(RunAndWait({ ToolsetDir + QStringLiteral("/DjVuConvert.exe"),
                            { source, QStringLiteral("/silent"), QStringLiteral("/convert=") + tiff } },
                 WindowStyle::Hidden),
        0);
    QVERIFY(QFile::exists(tiff));
    QCOMPARE(RunAndWait({ ToolsetDir + QStringLiteral("/tiff2pdf.exe"), { tiff, QStringLiteral("-o"), pdf } },
                 WindowStyle::Hidden),
        0);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(
        RunAndWait({ ToolsetDir + QStringLiteral("/calibre/ebook-convert.exe"), { pdf, mobi } }, WindowStyle::Hidden),
        0);

    const BookContents book = readBook(mobi, BookFormat::Mobi);
    QVERIFY2(book.readable, qPrintable(book.problem));
    QCOMPARE(book.pages.size(), pages.size());
    // The one landscape page is there in its own right, not a copy of
    // another, and in its place.
    const auto landscape = std::count_if(book.pages.cbegin(), book.pages.cend(),
        [](const BookImage &image) { return image.size.width() > image.size.height(); });
    QCOMPARE(landscape, 1);
    QVERIFY(book.pages.last().size.width() > book.pages.last().size.height());
}

QTEST_GUILESS_MAIN(ToolchainTest)
#include "test_toolchain.moc"

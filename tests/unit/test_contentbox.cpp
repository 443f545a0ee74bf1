// The content finder behind DjVuConvert's /trim, on pages drawn here and
// searched as they are (as if they were the reduced rendering): what it
// keeps must hold every pixel drawn as ink, whatever noise lies around it.

#include "support/scanpages.h"

#include "page/contentbox.h"
#include "page/pagetrim.h"

#include <QTest>

using namespace ScanPages;

Q_DECLARE_METATYPE(ScanPages::ScanLayout)

namespace {

enum class Extra {
    None,
    RuleOutOfShadow,
    DeepStrip,
    PictureOffTheBottom,
    ShadowAlongPartOfTheEdge,
    HolesAtTheEdge,
    Smudge,
};

// Ink outside the kept area that was not hidden in a shadow: a letter drawn
// into a scanner's shadow is as dark as the shadow and goes with it, but
// not its strokes that reach past the shadow (8 pixels' leeway for the
// shadow's fading edge).
int lostInk(const ScanPage &page, const QRect &kept)
{
    int lost = 0;
    for (int y = 0; y < page.size.height(); ++y) {
        int shadowEnd = 0;
        for (int x = 0; x < page.size.width(); ++x) {
            if (page.at(x, y) == Drawn::Band)
                shadowEnd = x + 1;
            else if (page.at(x, y) == Drawn::Ink && !kept.contains(x, y) && x >= shadowEnd + 8)
                ++lost;
        }
    }
    return lost;
}

QRect toQRect(const DjvuRect &area)
{
    return QRect(area.x, area.y, area.width, area.height);
}

// Searched at full size, where the reduced rendering DjVuConvert searches
// has a few hundred pixels across: the finder measures everything against
// the page's size, so only the time it takes differs.
ScanLayout bookPage()
{
    return ScanLayout {};
}

} // namespace

class TestContentBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsAllInk_data();
    void keepsAllInk();
    void keepsEveryLetterOfSparsePages_data();
    void keepsEveryLetterOfSparsePages();
};

void TestContentBox::keepsAllInk_data()
{
    QTest::addColumn<ScanLayout>("layout");
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("noiseLeftOut"); // specks and shadow all outside
    QTest::addColumn<bool>("whole"); // the page is kept whole
    QTest::addColumn<bool>("tight"); // kept: the print and its even margin, no more

    ScanLayout layout = bookPage();
    QTest::newRow("text clear of the shadow") << layout << int(Extra::None) << true << false << true;
    layout.bitonal = false;
    layout.bands = LeftBand | RightBand | TopBand | BottomBand;
    QTest::newRow("grey scan, shadow all round") << layout << int(Extra::None) << true << false << true;
    // Lines that start inside the shadow's reach: where the shadow wavers
    // past their first letters, shadow and letters are one dark patch, and
    // some of the shadow stays with the letters.
    layout = bookPage();
    layout.textBlock.moveLeft(40);
    QTest::newRow("text reaching into the shadow") << layout << int(Extra::None) << false << false << false;
    // A rule that starts where the shadow is deepest and runs on to the
    // text: only the shadow may go, not the rule's first pixels past it.
    QTest::newRow("rule running out of the shadow")
        << bookPage() << int(Extra::RuleOutOfShadow) << false << false << false;
    layout = bookPage();
    layout.bands = NoBand;
    // Too deep for a scanner's shadow: a picture that runs off the page.
    QTest::newRow("dark strip deeper than a tenth of the page")
        << layout << int(Extra::DeepStrip) << false << true << false;
    QTest::newRow("picture running off the bottom")
        << layout << int(Extra::PictureOffTheBottom) << false << true << false;
    layout.textBlock = QRect();
    layout.pageNumber = false;
    QTest::newRow("specks only") << layout << int(Extra::None) << false << true << false;
    // Dust of real scans in wide margins: blots up to a millimetre and a
    // half, which the print neither reaches nor needs.
    layout = bookPage();
    layout.dust = 40;
    QTest::newRow("dust in wide margins") << layout << int(Extra::None) << true << false << true;
    layout.runningHead = true;
    layout.bitonal = false;
    QTest::newRow("running head, page number and dust, grey scan")
        << layout << int(Extra::None) << true << false << true;
    layout = bookPage();
    layout.textBlock = QRect(300, 260, 1050, 0);
    layout.dust = 40;
    QTest::newRow("page number and dust alone") << layout << int(Extra::None) << false << true << false;
    // Dark pieces at an edge that are no scanner-edge band (too short) are
    // no content either: the page trims to its text.
    layout = bookPage();
    layout.bands = NoBand;
    QTest::newRow("shadow along part of the edge")
        << layout << int(Extra::ShadowAlongPartOfTheEdge) << true << false << true;
    QTest::newRow("punched holes cut by the edge") << layout << int(Extra::HolesAtTheEdge) << true << false << true;
    // A smudge larger than dust on an otherwise empty page: nearly nothing.
    layout.textBlock = QRect();
    layout.pageNumber = false;
    QTest::newRow("a smudge alone") << layout << int(Extra::Smudge) << false << true << false;
}

void TestContentBox::keepsAllInk()
{
    QFETCH(ScanLayout, layout);
    QFETCH(int, extra);
    QFETCH(bool, noiseLeftOut);
    QFETCH(bool, whole);
    QFETCH(bool, tight);
    ScanPage page = drawScanPage(layout);
    const QSize size = page.size;
    if (Extra(extra) == Extra::RuleOutOfShadow) {
        // The left shadow is 48 pixels deep around line 152.
        paint(page, QRect(48, 148, 260, 4), 0);
    } else if (Extra(extra) == Extra::DeepStrip)
        paint(page, QRect(0, 0, size.width() * 15 / 100, size.height()), 20);
    else if (Extra(extra) == Extra::PictureOffTheBottom)
        paint(page, QRect(0, size.height() * 80 / 100, size.width(), size.height() / 5), 90);
    else if (Extra(extra) == Extra::ShadowAlongPartOfTheEdge)
        paint(page, QRect(0, size.height() / 5, 60, size.height() / 2), 30, Drawn::Band);
    else if (Extra(extra) == Extra::HolesAtTheEdge) {
        for (const int y : { 500, 1100, 1700 })
            paintHole(page, QPoint(12, y), 40);
    } else if (Extra(extra) == Extra::Smudge)
        paint(page, QRect(1000, 700, 150, 40), 110, Drawn::Speck);
    const ImageView image { reinterpret_cast<const unsigned char *>(page.grey.constData()), size.width(), size.height(),
        1, size_t(size.width()) };

    const QRect kept = toQRect(trimmedArea(PagePreview { size.width(), size.height(), 1 }, findPageContent(image)));

    const QRect all(QPoint(0, 0), size);
    QCOMPARE(lostInk(page, kept), 0);
    if (whole)
        QCOMPARE(kept, all);
    else
        QVERIFY(kept.width() < size.width() || kept.height() < size.height());
    if (tight) {
        const int margin = qMin(size.width(), size.height()) / 50 + 2;
        QVERIFY2(page.ink.adjusted(-margin, -margin, margin, margin).contains(kept),
            qPrintable(
                QStringLiteral("kept %1,%2 %3x%4").arg(kept.x()).arg(kept.y()).arg(kept.width()).arg(kept.height())));
    }
    if (noiseLeftOut) {
        QCOMPARE(page.count(Drawn::Speck, kept), 0);
        QCOMPARE(page.count(Drawn::Band, kept), 0);
    }
}

enum class Sparse { HeadingPastTheBody, HeadingBesideTheBody, PageNumberFarBelow, ShortPoem };

// Title pages and short last pages: every letter is print, even in pieces
// small enough to pass for dust, when they stand on a line with print or
// where page numbers stand; and a page of a few lines is not cut to a strip.
void TestContentBox::keepsEveryLetterOfSparsePages_data()
{
    QTest::addColumn<int>("sparse");

    QTest::newRow("heading above the body, running past it") << int(Sparse::HeadingPastTheBody);
    QTest::newRow("heading level with the body, beside it") << int(Sparse::HeadingBesideTheBody);
    QTest::newRow("short last page, its page number at the foot") << int(Sparse::PageNumberFarBelow);
    QTest::newRow("a short poem in the middle") << int(Sparse::ShortPoem);
}

void TestContentBox::keepsEveryLetterOfSparsePages()
{
    QFETCH(int, sparse);
    ScanLayout layout = bookPage();
    layout.bands = NoBand;
    layout.dust = 30;
    switch (Sparse(sparse)) {
    case Sparse::HeadingPastTheBody:
    case Sparse::HeadingBesideTheBody:
        layout.textBlock = QRect(600, 900, 500, 600);
        break;
    case Sparse::PageNumberFarBelow:
        layout.textBlock = QRect(300, 260, 1050, 180);
        layout.pageNumber = false;
        break;
    case Sparse::ShortPoem:
        layout.textBlock = QRect(650, 900, 400, 300);
        layout.pageNumber = false;
        break;
    }
    ScanPage page = drawScanPage(layout);
    if (Sparse(sparse) == Sparse::HeadingPastTheBody)
        paintHeading(page, 720, 760, { 3, 2, 4, 1, 3, 4, 2, 3 });
    else if (Sparse(sparse) == Sparse::HeadingBesideTheBody)
        paintHeading(page, 380, 904, { 3, 2, 4 });
    else if (Sparse(sparse) == Sparse::PageNumberFarBelow)
        paintWord(page, 800, 2020, 3);
    const QSize size = page.size;
    const ImageView image { reinterpret_cast<const unsigned char *>(page.grey.constData()), size.width(), size.height(),
        1, size_t(size.width()) };

    const QRect kept = toQRect(trimmedArea(PagePreview { size.width(), size.height(), 1 }, findPageContent(image)));

    const QRect whole(QPoint(0, 0), size);
    QCOMPARE(page.count(Drawn::Ink, kept), page.count(Drawn::Ink, whole));
    QVERIFY(kept.width() >= (size.width() + 2) / 3 && kept.height() >= (size.height() + 2) / 3);
    QVERIFY(kept != whole);
}

QTEST_GUILESS_MAIN(TestContentBox)
#include "test_contentbox.moc"

// The content finder behind DjVuConvert's /trim, on pages drawn here and
// searched as they are (as if they were the reduced rendering): what it
// keeps must hold every pixel drawn as ink, whatever noise lies around it.

#include "support/scanpages.h"

#include "contentbox.h"
#include "pagetrim.h"

#include <QTest>

using namespace ScanPages;

Q_DECLARE_METATYPE(ScanPages::ScanLayout)

namespace {

enum class Extra { None, RuleOutOfShadow, DeepStrip, PictureOffTheBottom };

// Marks a rectangle as drawn ink of one grey.
void paint(ScanPage &page, const QRect &rect, uchar level)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const qsizetype at = qsizetype(y) * page.size.width() + x;
            page.grey[at] = char(level);
            page.drawn[at] = char(Drawn::Ink);
        }
    }
}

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
    const ImageView image { reinterpret_cast<const unsigned char *>(page.grey.constData()), size.width(),
        size.height(), 1, size_t(size.width()) };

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

QTEST_GUILESS_MAIN(TestContentBox)
#include "test_contentbox.moc"

/*
 * Draws bitonal landscape and portrait test pages: white paper with each text block filled by 14
 * px bars every 34 px, plus solid rectangles for table rules. Only grey, size and the defaults are
 * set, so the drawn map stays empty and Drawn-based checks do not apply to these pages.
 */
#include "support/spreadpages.h"

#include <QList>
#include <QRect>

#include <algorithm>

namespace SpreadPages {
namespace {

    using ScanPages::ScanPage;

    ScanPage drawPage(QSize size, const QList<QRect> &blocks, const QList<QRect> &rules = {})
    {
        ScanPage page;
        page.size = size;
        page.grey = QByteArray(qsizetype(size.width()) * size.height(), char(255));
        // The rectangle is not clipped, so it must lie on the page.
        const auto fill = [&](const QRect &rect) {
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                std::fill_n(page.grey.data() + qsizetype(y) * size.width() + rect.left(), rect.width(), char(0));
        };
        for (const QRect &block : blocks) {
            // A block from 160 to 1239 gets bars at 160, 194, … 1214, which is 32 bars.
            for (int y = block.top(); y + 14 <= block.bottom(); y += 34)
                fill(QRect(block.left(), y, block.width(), 14));
        }
        for (const QRect &rule : rules)
            fill(rule);
        return page;
    }

} // namespace

ScanPage spread()
{
    return drawPage({ 2000, 1400 }, { QRect(180, 160, 640, 1080), QRect(1180, 160, 640, 1080) });
}

ScanPage ruledTable()
{
    QList<QRect> rules;
    // Six horizontal rules 4 px thick, from y 200 to 1200.
    for (int y = 200; y <= 1200; y += 200)
        rules << QRect(100, y, 1800, 4);
    // Five vertical rules at x 100, 550, 1000, 1450 and 1900, each 1004 tall so that it meets the
    // bottom rule's lower edge.
    for (int x = 100; x <= 1900; x += 450)
        rules << QRect(x, 200, 4, 1004);
    return drawPage({ 2000, 1400 }, { QRect(150, 240, 300, 920), QRect(1500, 240, 300, 920) }, rules);
}

ScanPage columnTable()
{
    return drawPage({ 2000, 1400 },
        { QRect(100, 200, 430, 1000), QRect(560, 200, 430, 1000), QRect(1020, 200, 430, 1000),
            QRect(1480, 200, 420, 1000) });
}

ScanPage portraitPage()
{
    return drawPage({ 1000, 1400 }, { QRect(150, 160, 700, 1080) });
}

} // namespace SpreadPages

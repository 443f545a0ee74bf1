/*
 * Draws imitation print onto a ScanPages page, one black rectangle a glyph, and records each
 * word's box into a FixtureText, so a text layer matches the picture. heading, paragraph and lines
 * each take a baseline and return the next one, so callers chain them down the page. paragraph
 * wraps words greedily, then hands the rows to lines, which justifies them.
 */
#include "support/printpages.h"

namespace PrintPages {
namespace {

    // Glyph metrics in pixels at scale 1.
    constexpr int kXHeight = 20;
    constexpr int kTall = 30;
    constexpr int kDescent = 8;
    constexpr int kLetter = 11;
    constexpr int kLetterGap = 3;
    constexpr int kSpace = 14;
    constexpr int kPitch = 50;
    constexpr int kIndent = 40;

    bool isAscender(QChar c)
    {
        return c.isUpper() || c.isDigit() || QStringLiteral("bdfhklt").contains(c);
    }

} // namespace

int wordWidth(const QString &word)
{
    // Ignores scale: "abc" gives 3 × 14 − 3 = 39.
    return int(word.size()) * (kLetter + kLetterGap) - kLetterGap;
}

QStringList numbered(const QString &prefix, int count)
{
    QStringList words;
    // numbered("w", 3) gives w1, w2, w3.
    for (int i = 1; i <= count; ++i)
        words << prefix + QString::number(i);
    return words;
}

PrintPage::PrintPage(int pageNumber, QSize size)
{
    m_page.size = size;
    m_page.grey = QByteArray(qsizetype(size.width()) * size.height(), char(255));
    // A map of what each pixel is, kept beside grey; it starts as paper everywhere.
    m_page.drawn = QByteArray(qsizetype(size.width()) * size.height(), char(ScanPages::Drawn::Paper));
    m_text.page = pageNumber;
    m_text.pageSize = size;
}

QRect PrintPage::drawWord(int x, int baseline, const QString &word, double scale)
{
    // Scaled lengths truncate toward zero.
    const auto sized = [scale](int length) { return int(length * scale); };
    QRect box;
    for (const QChar c : word) {
        QRect glyph;
        if (c == u'-')
            glyph = QRect(x, baseline - sized(12), sized(kLetter), sized(4));
        else if (c == u'.' || c == u',')
            glyph = QRect(x + sized(3), baseline - sized(5), sized(5), sized(5));
        else if (QStringLiteral("gjpqy").contains(c))
            glyph = QRect(x, baseline - sized(kXHeight), sized(kLetter), sized(kXHeight + kDescent));
        else
            glyph = QRect(x, baseline - sized(isAscender(c) ? kTall : kXHeight), sized(kLetter),
                sized(isAscender(c) ? kTall : kXHeight));
        ScanPages::paint(m_page, glyph, 0);
        // The word's box is the union of its glyphs, so it reaches down only when a descender is
        // present.
        box |= glyph;
        x += sized(kLetter + kLetterGap);
    }
    return box;
}

int PrintPage::heading(int left, int baseline, const QStringList &words, double scale, bool underline)
{
    QList<DjVuFixtures::FixtureWord> placed;
    int x = left;
    for (const QString &word : words) {
        const QRect box = drawWord(x, baseline, word, scale);
        placed << DjVuFixtures::FixtureWord { word, box };
        m_boxes << box;
        // box.right() is inclusive, hence the +1 before the scaled space.
        x = box.right() + 1 + int(kSpace * scale);
    }
    m_text.lines << placed;
    if (underline)
        ScanPages::paint(m_page, QRect(left, baseline + int(kDescent * scale) + 6, x - left, 4), 0);
    // A heading is followed by 1.5 line pitches: at scale 1, baseline + 75.
    return baseline + int(kPitch * scale * 1.5);
}

int PrintPage::paragraph(int left, int width, int baseline, const QStringList &words, bool indent, bool ends)
{
    QList<QStringList> wrapped;
    int start = left + (indent ? kIndent : 0);
    int used = 0;
    for (const QString &word : words) {
        const int add = wordWidth(word) + (used == 0 ? 0 : kSpace);
        // A word starts a new row when it overflows a row that already holds words. A word too
        // long for an empty row stays there alone.
        if (wrapped.isEmpty() || (used > 0 && start + used + add > left + width)) {
            if (!wrapped.isEmpty())
                start = left;
            wrapped.append(QStringList());
            used = 0;
        }
        used += wordWidth(word) + (used == 0 ? 0 : kSpace);
        wrapped.last() << word;
    }
    return lines(left, width, baseline, wrapped, indent, ends);
}

int PrintPage::lines(int left, int width, int baseline, const QList<QStringList> &lines, bool indent, bool ends)
{
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const QStringList &line = lines[row];
        const int start = left + (row == 0 && indent ? kIndent : 0);
        int used = 0;
        for (const QString &word : line)
            used += wordWidth(word);
        const int gaps = int(line.size()) - 1;
        const bool last = ends && row == lines.size() - 1;
        // A paragraph's final row, when ends is set, and single-word rows stay unjustified.
        const int spare = last || gaps == 0 ? 0 : left + width - start - used - gaps * kSpace;
        QList<DjVuFixtures::FixtureWord> placed;
        int x = start;
        for (int i = 0; i < line.size(); ++i) {
            const QRect box = drawWord(x, baseline, line[i]);
            placed << DjVuFixtures::FixtureWord { line[i], box };
            m_boxes << box;
            // The first spare % gaps gaps get one extra pixel: spare 7 over 3 gaps gives 3, 2, 2.
            x += wordWidth(line[i]) + kSpace + (gaps > 0 ? spare / gaps + (i < spare % gaps ? 1 : 0) : 0);
        }
        m_text.lines << placed;
        // Rows step a fixed 50 pixels, whatever the heading scale.
        baseline += kPitch;
    }
    return baseline;
}

void PrintPage::block(const QRect &rect, uchar level)
{
    ScanPages::paint(m_page, rect, level);
}

void PrintPage::specks()
{
    const int width = m_page.size.width();
    const int height = m_page.size.height();
    // Five 5 by 5 specks, marked Speck in the drawn map, so tests can tell them from glyphs.
    for (const QPoint &at : { QPoint(40, 300), QPoint(width - 50, 700), QPoint(60, height - 120), QPoint(width / 2, 30),
             QPoint(width - 70, height - 60) })
        ScanPages::paint(m_page, QRect(at, QSize(5, 5)), 0, ScanPages::Drawn::Speck);
}

} // namespace PrintPages

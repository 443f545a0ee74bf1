#pragma once

#include "support/djvufixtures.h"
#include "support/scanpages.h"

#include <QList>
#include <QRect>
#include <QStringList>

// Pages of print for the reflow tests, drawn with known words: every letter
// a solid block (x-height 20 pixels, ascenders and capitals 30, descenders 8
// below the baseline), 3 pixels between letters and at least 14 between
// words, lines 50 pixels apart, justified but a paragraph's last. A word
// ending in "-" gets a hyphen. Each page knows its words' boxes, so a test
// has the page's text layer and what reading the pixels must find.
namespace PrintPages {

class PrintPage {
public:
    explicit PrintPage(int pageNumber, QSize size = { 1700, 2200 });

    // Sets the words as one paragraph in the column [left, left + width)
    // from the baseline given, the first line indented unless it goes on
    // from before; returns the baseline after its last line.
    // ends false: the paragraph goes on on the next page, its last line
    // justified like the others.
    int paragraph(int left, int width, int baseline, const QStringList &words, bool indent = true, bool ends = true);
    // The same with the lines given, each a list of words.
    int lines(int left, int width, int baseline, const QList<QStringList> &lines, bool indent = true, bool ends = true);
    // A heading: the words on one line from the baseline given, in letters
    // scale times as large, a rule under them when underlined; returns the
    // baseline for the text after it.
    int heading(int left, int baseline, const QStringList &words, double scale, bool underline);
    // A solid block of grey: a figure, or a photograph on a page of its own.
    void block(const QRect &rect, uchar level = 0);
    // Dots of dust in the margins, each a few pixels across.
    void specks();

    const ScanPages::ScanPage &page() const { return m_page; }
    // The page's text layer, line by line, for DjVuFixtures::addTextLayer.
    DjVuFixtures::FixtureText text() const { return m_text; }
    // Every word's box in reading order, as drawn.
    const QList<QRect> &wordBoxes() const { return m_boxes; }

private:
    QRect drawWord(int x, int baseline, const QString &word, double scale = 1.0);

    ScanPages::ScanPage m_page;
    DjVuFixtures::FixtureText m_text;
    QList<QRect> m_boxes;
};

// How wide a word is drawn.
int wordWidth(const QString &word);

// Words "<prefix>1" to "<prefix>count": a text whose order shows at once.
QStringList numbered(const QString &prefix, int count);

} // namespace PrintPages

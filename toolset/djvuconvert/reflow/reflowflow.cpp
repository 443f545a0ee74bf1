#include "reflow/reflowflow.h"

#include "reflow/pagecanvas.h"

#include <algorithm>
#include <cmath>

// A part of a source picture and where it goes on the page.
struct ReflowFlow::Piece {
    std::shared_ptr<const RenderedPage> picture;
    PixelBox from;
    int pageIndex = 0;
};

// A word as the line holds it: one piece, or two for a word joined across
// a hyphen, which stand side by side on one baseline.
struct ReflowFlow::Unit {
    std::vector<Piece> pieces;
    std::vector<int> baselines; // of each piece, in its picture
    std::string text;
    int hyphenLeft = -1; // in the last piece's picture
    // The size of its type: the x-height, which sets the spaces and the
    // indent, and the distance from one baseline to the next.
    int xHeight = 0;
    int pitch = 0;

    int width() const
    {
        int sum = 0;
        for (const Piece &piece : pieces)
            sum += piece.from.width();
        return sum;
    }
    int ascent() const
    {
        int most = 0;
        for (size_t index = 0; index < pieces.size(); ++index)
            most = std::max(most, baselines[index] - pieces[index].from.top);
        return most;
    }
    int descent() const
    {
        int most = 0;
        for (size_t index = 0; index < pieces.size(); ++index)
            most = std::max(most, pieces[index].from.bottom - baselines[index]);
        return most;
    }
    // This word, its hyphen cut off, followed by next.
    Unit joinedWith(const Unit &next) const
    {
        Unit joined = *this;
        joined.pieces.back().from.right = hyphenLeft;
        joined.pieces.insert(joined.pieces.end(), next.pieces.begin(), next.pieces.end());
        joined.baselines.insert(joined.baselines.end(), next.baselines.begin(), next.baselines.end());
        joined.text += next.text;
        joined.hyphenLeft = next.hyphenLeft;
        return joined;
    }
};

namespace {

// Letters this much larger or smaller than others are type of another size:
// a heading beside the text.
bool otherTypeSize(int letterHeight, int otherLetterHeight)
{
    return letterHeight * 10 > otherLetterHeight * 14 || otherLetterHeight * 10 > letterHeight * 14;
}

} // namespace

struct ReflowFlow::Draft {
    PageCanvas canvas;
    int firstSource = -1;
    int lastSource = -1;
};

ReflowFlow::ReflowFlow(int screenWidth, int screenHeight)
    : m_width(screenWidth)
    , m_height(screenHeight)
    , m_marginX(std::max(4, screenWidth * 3 / 100))
    , m_marginY(std::max(4, screenHeight * 25 / 1000))
    , m_cursor(m_marginY)
{
}

ReflowFlow::~ReflowFlow() = default;

int ReflowFlow::pageOfSource(int pageIndex) const
{
    return pageIndex < int(m_pageOfSource.size()) ? m_pageOfSource[size_t(pageIndex)] : -1;
}

// Notes that the draft holds something of the source page.
void ReflowFlow::touch(int pageIndex)
{
    if (!m_draft)
        m_draft = std::make_unique<Draft>(Draft { PageCanvas(m_width, m_height) });
    if (m_draft->firstSource < 0 || pageIndex < m_draft->firstSource)
        m_draft->firstSource = pageIndex;
    m_draft->lastSource = std::max(m_draft->lastSource, pageIndex);
    if (int(m_pageOfSource.size()) <= pageIndex)
        m_pageOfSource.resize(size_t(pageIndex) + 1, -1);
    if (m_pageOfSource[size_t(pageIndex)] < 0)
        m_pageOfSource[size_t(pageIndex)] = int(m_sources.size());
}

void ReflowFlow::add(const SourcePage &page)
{
    if (page.isPicturePage()) {
        placePicturePage(page);
        return;
    }
    m_xHeight = page.xHeight;
    bool gaveSomething = false;
    for (const SourceBlock &block : page.blocks) {
        if (block.kind == SourceBlock::Kind::Figure) {
            m_figures.push_back({ page.picture, block.box, page.pageIndex });
            if (m_line.empty())
                placeFigures();
            gaveSomething = true;
            continue;
        }
        for (const SourceLine &line : block.lines) {
            // Type of another size is another paragraph: a heading after the
            // text, the text after a heading, on one page or across two.
            const bool otherSize
                = m_previousLetterHeight > 0 && otherTypeSize(line.letterHeight, m_previousLetterHeight);
            const bool starts = line.paragraphStart || m_previousEnded || otherSize;
            m_previousLetterHeight = line.letterHeight;
            // A heading, a line of its own in larger letters, is spaced by
            // their size; the text by the page's, as a line's letters only
            // roughly tell the size of its type.
            const bool heading = line.paragraphStart && line.paragraphEnd;
            const double size = heading && line.letterHeight * 100 > page.letterHeight * 115
                ? double(line.letterHeight) / std::max(1, page.letterHeight)
                : 1.0;
            const int xHeight = int(std::lround(page.xHeight * size));
            const int pitch = int(std::lround(page.linePitch * size));
            if (starts && !m_line.empty())
                commitLine(false);
            if (starts) {
                m_paragraphStart = true;
                m_joinNext = false;
            }
            for (const SourceWord &word : line.words) {
                Unit unit;
                unit.pieces.push_back({ page.picture, word.box, page.pageIndex });
                unit.baselines.push_back(word.baseline);
                unit.text = word.text;
                unit.hyphenLeft = word.hyphenLeft;
                unit.xHeight = xHeight;
                unit.pitch = pitch;
                addUnit(std::move(unit));
                gaveSomething = true;
            }
            m_previousEnded = line.paragraphEnd;
            m_joinNext = !line.paragraphEnd && !m_line.empty() && m_line.back().hyphenLeft >= 0;
        }
    }
    // A page of nothing but a running head stands where the flow is.
    if (!gaveSomething)
        touch(page.pageIndex);
}

// The x-height of the line being filled, with a word to come.
int ReflowFlow::lineXHeight(const Unit *next) const
{
    int most = next ? next->xHeight : 0;
    for (const Unit &unit : m_line)
        most = std::max(most, unit.xHeight);
    return most > 0 ? most : m_xHeight;
}

int ReflowFlow::lineWidth(int xHeight) const
{
    int width = m_paragraphStart ? 2 * xHeight : 0;
    for (size_t index = 0; index < m_line.size(); ++index)
        width += m_line[index].width() + (index > 0 ? xHeight * 6 / 10 : 0);
    return width;
}

void ReflowFlow::addUnit(Unit unit)
{
    const int available = m_width - 2 * m_marginX;
    const int xHeight = lineXHeight(&unit);
    const int space = xHeight * 6 / 10;
    if (m_joinNext && !m_line.empty()) {
        m_joinNext = false;
        Unit joined = m_line.back().joinedWith(unit);
        const int widthWithout = lineWidth(xHeight) - m_line.back().width();
        if (widthWithout + joined.width() <= available) {
            m_line.back() = std::move(joined);
            return;
        }
        // The hyphen stays at the end of this line.
        commitLine(true);
    } else if (!m_line.empty() && lineWidth(xHeight) + space + unit.width() > available) {
        commitLine(true);
    }
    m_line.push_back(std::move(unit));
}

void ReflowFlow::commitLine(bool justify)
{
    if (m_line.empty())
        return;
    const int available = m_width - 2 * m_marginX;
    const int xHeight = lineXHeight(nullptr);
    int ascent = 0;
    int descent = 0;
    int linePitch = 0;
    for (const Unit &unit : m_line) {
        ascent = std::max(ascent, unit.ascent());
        descent = std::max(descent, unit.descent());
        linePitch = std::max(linePitch, unit.pitch);
    }
    const int pitch = std::max(linePitch, ascent + descent + xHeight / 4);
    int baseline = m_lastBaseline >= 0 ? m_lastBaseline + pitch : m_cursor + ascent;
    if (m_draft && baseline + descent > m_height - m_marginY) {
        finishDraft();
        baseline = m_cursor + ascent;
    }
    for (const Unit &unit : m_line)
        touch(unit.pieces.front().pageIndex);
    const int indent = m_paragraphStart ? 2 * xHeight : 0;
    int words = 0;
    for (const Unit &unit : m_line)
        words += unit.width();
    // A word wider than the screen is made narrower rather than cut.
    const double shrink = std::min(1.0, double(available - indent) / std::max(1, words));
    const int gaps = int(m_line.size()) - 1;
    const int natural = xHeight * 6 / 10;
    const int spare = available - indent - int(words * shrink);
    double x = m_marginX + indent;
    for (size_t index = 0; index < m_line.size(); ++index) {
        const Unit &unit = m_line[index];
        const int left = int(x);
        double pieceX = x;
        for (size_t piece = 0; piece < unit.pieces.size(); ++piece) {
            const Piece &part = unit.pieces[piece];
            const int top = baseline - int((unit.baselines[piece] - part.from.top) * shrink);
            const int width = std::max(1, int(part.from.width() * shrink));
            const int height = std::max(1, int(part.from.height() * shrink));
            m_draft->canvas.draw(*part.picture, part.from, int(pieceX), top, width, height);
            pieceX += width;
        }
        if (!unit.text.empty()) {
            PageWord word;
            word.x = left;
            word.width = std::max(1, int(pieceX) - left);
            word.y = baseline - int(unit.ascent() * shrink);
            word.height = std::max(1, int((unit.ascent() + unit.descent()) * shrink));
            word.lineY = baseline - ascent;
            word.lineHeight = ascent + descent;
            word.text = unit.text;
            m_draft->canvas.addWord(std::move(word));
        }
        x = pieceX + (justify && gaps > 0 ? double(spare) / gaps : natural);
    }
    m_lastBaseline = baseline;
    m_cursor = baseline + descent;
    m_line.clear();
    m_paragraphStart = false;
    placeFigures();
}

void ReflowFlow::placeFigures()
{
    while (!m_figures.empty()) {
        placeFigure(m_figures.front());
        m_figures.pop_front();
    }
}

void ReflowFlow::placeFigure(const Piece &figure)
{
    const int availableWidth = m_width - 2 * m_marginX;
    const int availableHeight = m_height - 2 * m_marginY;
    const double scale = std::min(
        { 1.0, double(availableWidth) / figure.from.width(), double(availableHeight) / figure.from.height() });
    const int width = std::max(1, int(figure.from.width() * scale));
    const int height = std::max(1, int(figure.from.height() * scale));
    const int gap = m_draft ? m_xHeight : 0;
    int top = m_cursor + gap;
    if (m_draft && top + height > m_height - m_marginY) {
        finishDraft();
        top = m_cursor;
    }
    touch(figure.pageIndex);
    m_draft->canvas.draw(*figure.picture, figure.from, (m_width - width) / 2, top, width, height);
    m_cursor = top + height + m_xHeight;
    // The next line starts below the figure, a line's gap after it.
    m_lastBaseline = -1;
}

// The whole picture, fitted to the screen as the page would be without
// reflowing, on a page of its own; the flow goes on after it.
void ReflowFlow::placePicturePage(const SourcePage &page)
{
    if (m_draft)
        finishDraft();
    const RenderedPage &picture = *page.picture;
    const double scale = std::min({ 1.0, double(m_width) / picture.width, double(m_height) / picture.height });
    const int width = std::max(1, int(picture.width * scale));
    const int height = std::max(1, int(picture.height * scale));
    touch(page.pageIndex);
    m_draft->canvas.draw(picture, { 0, 0, picture.width, picture.height }, (m_width - width) / 2,
        (m_height - height) / 2, width, height);
    finishDraft();
}

void ReflowFlow::finishDraft()
{
    if (!m_draft)
        return;
    m_done.push_back(m_draft->canvas.take());
    m_sources.emplace_back(m_draft->firstSource, m_draft->lastSource);
    m_draft.reset();
    m_lastBaseline = -1;
    m_cursor = m_marginY;
}

void ReflowFlow::finish()
{
    commitLine(false);
    placeFigures();
    finishDraft();
}

std::vector<RenderedPage> ReflowFlow::takePages()
{
    return std::exchange(m_done, {});
}

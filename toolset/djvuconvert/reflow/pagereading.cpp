#include "reflow/pagereading.h"

#include "reflow/inkpieces.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

enum class PieceKind { Letter, Mark, Large, Noise };

// Sizes in units of the page's usual letter height (the median height of
// the pieces that look like letters), so they hold for any type size.
constexpr double kLargeHeight = 3.5; // taller than any letter: a figure
constexpr double kLargeWidth = 10.0; // wider than any letter: a rule, a figure
constexpr double kMarkHeight = 0.5; // full stops, commas, dots, hyphens, dust
// White band that parts blocks one above the other: more than a line
// without descenders leaves above one with ascenders.
constexpr double kAcrossGap = 1.8;
constexpr double kDownGap = 1.8; // white band that parts columns
constexpr double kDownCutHeight = 4.0; // a part that low is one line: its gaps are word spaces
// A column is many letters wide; narrower parts side by side are words of
// loose lines whose spaces happen to meet.
constexpr double kColumnWidth = 8.0;

int median(std::vector<int> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

PixelBox unite(const PixelBox &a, const PixelBox &b)
{
    if (a.isEmpty())
        return b;
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

struct Piece {
    PixelBox box;
    PieceKind kind = PieceKind::Letter;
};

// The letter height: the median of pieces between a speck and a tenth of
// the page high that are not much wider than high.
int letterHeight(const std::vector<InkPiece> &ink, int pageHeight)
{
    std::vector<int> heights;
    for (const InkPiece &piece : ink) {
        const int height = piece.box.height();
        if (height >= 4 && height <= pageHeight / 10 && piece.box.width() <= 3 * height && piece.pixels >= 6)
            heights.push_back(height);
    }
    return median(std::move(heights));
}

// A dark piece that runs along an edge of the picture and stays close to
// it is the book's edge or the scanner's shadow, not the page's print.
bool isEdgeShadow(const PixelBox &box, int width, int height)
{
    const bool touchesSide = box.left <= 1 || box.right >= width - 1;
    const bool touchesEnd = box.top <= 1 || box.bottom >= height - 1;
    return (touchesSide && box.width() < width / 16) || (touchesEnd && box.height() < height / 16);
}

std::vector<Piece> classify(const std::vector<InkPiece> &ink, int letter, int width, int height)
{
    std::vector<Piece> pieces;
    pieces.reserve(ink.size());
    for (const InkPiece &found : ink) {
        Piece piece { found.box, PieceKind::Letter };
        const int w = found.box.width();
        const int h = found.box.height();
        if (isEdgeShadow(found.box, width, height))
            piece.kind = PieceKind::Noise;
        else if (h > kLargeHeight * letter || w > kLargeWidth * letter)
            piece.kind = PieceKind::Large;
        else if (h < kMarkHeight * letter && w < 2 * letter)
            piece.kind = PieceKind::Mark;
        pieces.push_back(piece);
    }
    return pieces;
}

// Where no box of the list covers a coordinate along one axis: the white
// bands at least minGap long between the first box and the last.
std::vector<std::pair<int, int>> whiteBands(
    const std::vector<Piece> &pieces, const std::vector<int> &members, bool across, int minGap)
{
    std::vector<std::pair<int, int>> spans;
    spans.reserve(members.size());
    for (const int index : members) {
        const PixelBox &box = pieces[size_t(index)].box;
        spans.emplace_back(across ? box.top : box.left, across ? box.bottom : box.right);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> bands;
    int reach = spans.empty() ? 0 : spans.front().second;
    for (const auto &[begin, end] : spans) {
        if (begin - reach >= minGap)
            bands.emplace_back(reach, begin);
        reach = std::max(reach, end);
    }
    return bands;
}

// Cuts the members along white bands, across before down, into parts that
// no such band divides any more, in reading order.
void cutIntoParts(
    const std::vector<Piece> &pieces, std::vector<int> members, int letter, std::vector<std::vector<int>> *parts)
{
    PixelBox extent;
    for (const int index : members)
        extent = unite(extent, pieces[size_t(index)].box);
    for (const bool across : { true, false }) {
        if (!across && extent.height() < kDownCutHeight * letter)
            break;
        const auto bands = whiteBands(pieces, members, across, int((across ? kAcrossGap : kDownGap) * letter));
        if (bands.empty())
            continue;
        std::vector<std::vector<int>> split(bands.size() + 1);
        for (const int index : members) {
            const PixelBox &box = pieces[size_t(index)].box;
            const int start = across ? box.top : box.left;
            size_t slot = 0;
            while (slot < bands.size() && start >= bands[slot].second)
                ++slot;
            split[slot].push_back(index);
        }
        if (!across) {
            const bool narrow = std::any_of(split.begin(), split.end(), [&](const std::vector<int> &part) {
                PixelBox box;
                for (const int index : part)
                    box = unite(box, pieces[size_t(index)].box);
                return box.width() < kColumnWidth * letter;
            });
            if (narrow)
                break;
        }
        for (std::vector<int> &part : split)
            cutIntoParts(pieces, std::move(part), letter, parts);
        return;
    }
    parts->push_back(std::move(members));
}

// The line bands of a column of text: rows where letters are dense (their
// x-height), found on the sum of the letters' widths row by row.
std::vector<std::pair<int, int>> lineCores(
    const std::vector<Piece> &pieces, const std::vector<int> &members, const PixelBox &extent, int letter)
{
    std::vector<int> profile(size_t(extent.height()), 0);
    for (const int index : members) {
        const PixelBox &box = pieces[size_t(index)].box;
        for (int y = box.top; y < box.bottom; ++y)
            profile[size_t(y - extent.top)] += box.width();
    }
    // Dense is judged within each run of rows with ink, so that a line of
    // one short word counts as much as a full one.
    std::vector<int> threshold(profile.size(), 1);
    for (size_t y = 0; y < profile.size();) {
        size_t end = y;
        int most = 0;
        while (end < profile.size() && profile[end] > 0)
            most = std::max(most, profile[end++]);
        for (size_t row = y; row < end; ++row)
            threshold[row] = std::max(1, most * 35 / 100);
        y = std::max(end, y + 1);
    }
    std::vector<std::pair<int, int>> cores;
    for (int y = 0; y < int(profile.size());) {
        if (profile[size_t(y)] < threshold[size_t(y)]) {
            ++y;
            continue;
        }
        const int begin = y;
        while (y < int(profile.size()) && profile[size_t(y)] >= threshold[size_t(y)])
            ++y;
        if (!cores.empty() && begin + extent.top - cores.back().second < letter / 5)
            cores.back().second = y + extent.top;
        else
            cores.emplace_back(begin + extent.top, y + extent.top);
    }
    std::erase_if(cores, [letter](const auto &core) { return core.second - core.first < letter * 3 / 10; });
    return cores;
}

struct LineDraft {
    std::vector<int> pieces; // indices, letters first, then marks
    int coreTop = 0;
    int baseline = 0; // at middle, where the line is turned a little
    int middle = 0;
    double slope = 0; // rows the baseline falls a column
    int letterHeight = 0; // SourceLine::letterHeight, once the marks are in
};

// The baseline of a line turned a little: the median bottoms of the
// letters of its left and of its right half give its slope.
void fitBaseline(const std::vector<Piece> &pieces, LineDraft *line)
{
    std::vector<int> middles;
    for (const int index : line->pieces)
        middles.push_back((pieces[size_t(index)].box.left + pieces[size_t(index)].box.right) / 2);
    line->middle = median(middles);
    std::vector<int> halves[2];
    std::vector<int> centres[2];
    for (const int index : line->pieces) {
        const PixelBox &box = pieces[size_t(index)].box;
        const int centre = (box.left + box.right) / 2;
        halves[centre < line->middle ? 0 : 1].push_back(box.bottom);
        centres[centre < line->middle ? 0 : 1].push_back(centre);
    }
    std::vector<int> bottoms;
    for (const int index : line->pieces)
        bottoms.push_back(pieces[size_t(index)].box.bottom);
    line->baseline = median(std::move(bottoms));
    if (halves[0].size() < 4 || halves[1].size() < 4)
        return;
    const int run = median(centres[1]) - median(centres[0]);
    if (run > 0)
        line->slope = std::clamp(double(median(halves[1]) - median(halves[0])) / run, -0.05, 0.05);
}

// The letters of a text part, line by line, top to bottom.
std::vector<LineDraft> findLines(const std::vector<Piece> &pieces, const std::vector<int> &members, int letter)
{
    PixelBox extent;
    for (const int index : members)
        extent = unite(extent, pieces[size_t(index)].box);
    const auto cores = lineCores(pieces, members, extent, letter);
    std::vector<LineDraft> lines(cores.size());
    for (size_t line = 0; line < cores.size(); ++line)
        lines[line].coreTop = cores[line].first;
    for (const int index : members) {
        const PixelBox &box = pieces[size_t(index)].box;
        size_t best = cores.size();
        int bestOverlap = 0;
        for (size_t line = 0; line < cores.size(); ++line) {
            const int overlap = std::min(box.bottom, cores[line].second) - std::max(box.top, cores[line].first);
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = line;
            }
        }
        if (best < cores.size())
            lines[best].pieces.push_back(index);
    }
    std::erase_if(lines, [](const LineDraft &line) { return line.pieces.empty(); });
    for (LineDraft &line : lines)
        fitBaseline(pieces, &line);
    return lines;
}

// The gap that parts words from letters on this page: the middle between the
// two groups the gaps of its lines fall into, kept within sensible bounds.
int wordGap(const std::vector<int> &gaps, int letter)
{
    double small = 0.15 * letter;
    double large = 0.9 * letter;
    for (int round = 0; round < 10 && !gaps.empty(); ++round) {
        double sums[2] = {};
        int counts[2] = {};
        for (const int gap : gaps) {
            const int group = std::abs(gap - small) <= std::abs(gap - large) ? 0 : 1;
            sums[group] += gap;
            ++counts[group];
        }
        if (counts[0] == 0 || counts[1] == 0)
            break;
        small = sums[0] / counts[0];
        large = sums[1] / counts[1];
    }
    return std::clamp(int((small + large) / 2), std::max(2, letter / 4), letter);
}

// Pieces sorted left to right, grouped into words at gaps of at least gap.
std::vector<std::vector<int>> groupWords(const std::vector<Piece> &pieces, std::vector<int> members, int gap)
{
    std::sort(members.begin(), members.end(),
        [&](int a, int b) { return pieces[size_t(a)].box.left < pieces[size_t(b)].box.left; });
    std::vector<std::vector<int>> words;
    int reach = 0;
    for (const int index : members) {
        const PixelBox &box = pieces[size_t(index)].box;
        if (words.empty() || box.left - reach >= gap)
            words.emplace_back();
        words.back().push_back(index);
        reach = words.back().size() == 1 ? box.right : std::max(reach, box.right);
    }
    return words;
}

// A hyphen is a short dash about half the x-height up; a full stop or a
// comma sits on the baseline, well below it.
bool looksLikeHyphen(const PixelBox &box, int baseline, int xHeight)
{
    const int middle = (box.top + box.bottom) / 2;
    return box.width() >= xHeight * 3 / 10 && box.height() <= xHeight / 2 && box.width() * 10 >= box.height() * 13
        && middle <= baseline - xHeight * 3 / 10 && middle >= baseline - xHeight * 85 / 100;
}

bool endsInHyphen(const std::string &text)
{
    // "-", a soft hyphen (U+00AD) or a hyphen (U+2010) in UTF-8.
    return text.size() > 1 && (text.ends_with("-") || text.ends_with("\xC2\xAD") || text.ends_with("\xE2\x80\x90"));
}

std::string withoutHyphen(const std::string &text)
{
    if (text.ends_with("-"))
        return text.substr(0, text.size() - 1);
    if (text.ends_with("\xC2\xAD"))
        return text.substr(0, text.size() - 2);
    return text.substr(0, text.size() - 3);
}

class PageReader {
public:
    PageReader(int pageIndex, std::shared_ptr<const RenderedPage> picture)
        : m_picture(std::move(picture))
    {
        m_page.pageIndex = pageIndex;
        m_page.picture = m_picture;
    }

    SourcePage read()
    {
        const RenderedPage &picture = *m_picture;
        const int channels = picture.pixels == RenderedPage::Pixels::Rgb24 ? 3 : 1;
        const ImageView image { picture.data.get(), picture.width, picture.height, channels,
            size_t(picture.rowBytes()) };
        const std::vector<InkPiece> ink = findInkPieces(image);
        m_letter = letterHeight(ink, picture.height);
        if (m_letter == 0)
            return pictureOnly(ink);
        m_pieces = classify(ink, m_letter, picture.width, picture.height);
        std::vector<int> solid;
        for (size_t index = 0; index < m_pieces.size(); ++index) {
            if (m_pieces[index].kind == PieceKind::Letter || m_pieces[index].kind == PieceKind::Large)
                solid.push_back(int(index));
        }
        std::vector<std::vector<int>> parts;
        cutIntoParts(m_pieces, std::move(solid), m_letter, &parts);
        std::vector<std::vector<LineDraft>> drafts;
        for (const std::vector<int> &part : parts)
            addPart(part, &drafts);
        attachMarks(&drafts);
        for (auto &lines : drafts) {
            for (LineDraft &line : lines)
                line.letterHeight = tallLetterHeight(line);
        }
        makeLines(drafts);
        if (m_page.isPicturePage())
            return pictureOnly(ink);
        settleTypeSizes();
        leaveOutHeadsAndFolios();
        markParagraphs();
        return std::move(m_page);
    }

private:
    // A page without text lines is kept whole: everything but its edges.
    SourcePage pictureOnly(const std::vector<InkPiece> &ink)
    {
        m_page.blocks.clear();
        PixelBox content;
        for (const InkPiece &piece : ink) {
            if (!isEdgeShadow(piece.box, m_picture->width, m_picture->height))
                content = unite(content, piece.box);
        }
        if (!content.isEmpty())
            m_page.blocks.push_back({ SourceBlock::Kind::Figure, content, {} });
        return std::move(m_page);
    }

    void addPart(const std::vector<int> &part, std::vector<std::vector<LineDraft>> *drafts)
    {
        PixelBox box;
        bool large = false;
        for (const int index : part) {
            box = unite(box, m_pieces[size_t(index)].box);
            large = large || m_pieces[size_t(index)].kind == PieceKind::Large;
        }
        if (large && splitOffRules(part, drafts))
            return;
        if (large) {
            m_page.blocks.push_back({ SourceBlock::Kind::Figure, box, {} });
            drafts->emplace_back();
            return;
        }
        m_page.blocks.push_back({ SourceBlock::Kind::Text, box, {} });
        drafts->push_back(findLines(m_pieces, part, m_letter));
    }

    // A thin rule just above or below a line or two (a heading set off from
    // the text) is no figure of them: the rule becomes a block of its own,
    // the words stay words. False when the part is anything else.
    bool splitOffRules(const std::vector<int> &part, std::vector<std::vector<LineDraft>> *drafts)
    {
        std::vector<int> rules;
        std::vector<int> text;
        PixelBox textBox;
        for (const int index : part) {
            const Piece &piece = m_pieces[size_t(index)];
            if (piece.kind != PieceKind::Large) {
                text.push_back(index);
                textBox = unite(textBox, piece.box);
            } else if (piece.box.height() < kMarkHeight * m_letter) {
                rules.push_back(index);
            } else {
                return false;
            }
        }
        PixelBox above;
        PixelBox below;
        for (const int index : rules) {
            const PixelBox &rule = m_pieces[size_t(index)].box;
            if (text.empty() || (rule.bottom > textBox.top && rule.top < textBox.bottom))
                return false;
            PixelBox &side = rule.bottom <= textBox.top ? above : below;
            side = unite(side, rule);
        }
        if (!above.isEmpty()) {
            m_page.blocks.push_back({ SourceBlock::Kind::Figure, above, {} });
            drafts->emplace_back();
        }
        m_page.blocks.push_back({ SourceBlock::Kind::Text, textBox, {} });
        drafts->push_back(findLines(m_pieces, text, m_letter));
        if (!below.isEmpty()) {
            m_page.blocks.push_back({ SourceBlock::Kind::Figure, below, {} });
            drafts->emplace_back();
        }
        return true;
    }

    // Each mark goes to the line it sits on (a dot above it, a comma below
    // its baseline, a hyphen at its end); marks near no line are dust. A
    // mark inside a figure goes with the figure.
    void attachMarks(std::vector<std::vector<LineDraft>> *drafts)
    {
        for (size_t index = 0; index < m_pieces.size(); ++index) {
            const Piece &mark = m_pieces[index];
            if (mark.kind != PieceKind::Mark)
                continue;
            const int middleY = (mark.box.top + mark.box.bottom) / 2;
            LineDraft *best = nullptr;
            int bestDistance = m_letter;
            for (size_t block = 0; block < m_page.blocks.size(); ++block) {
                const PixelBox &area = m_page.blocks[block].box;
                if (mark.box.left > area.right + m_letter || mark.box.right < area.left - m_letter)
                    continue;
                for (LineDraft &line : (*drafts)[block]) {
                    const int distance = middleY < line.coreTop ? line.coreTop - middleY
                        : middleY > line.baseline               ? middleY - line.baseline
                                                                : 0;
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = &line;
                    }
                }
            }
            if (best)
                best->pieces.push_back(int(index));
        }
    }

    void makeLines(const std::vector<std::vector<LineDraft>> &drafts)
    {
        std::vector<int> gaps;
        for (const auto &lines : drafts) {
            for (const LineDraft &line : lines) {
                std::vector<int> sorted = line.pieces;
                std::sort(sorted.begin(), sorted.end(),
                    [&](int a, int b) { return m_pieces[size_t(a)].box.left < m_pieces[size_t(b)].box.left; });
                int reach = -1;
                for (const int index : sorted) {
                    const PixelBox &box = m_pieces[size_t(index)].box;
                    if (reach >= 0 && box.left > reach)
                        gaps.push_back(box.left - reach);
                    reach = std::max(reach, box.right);
                }
            }
        }
        const int gap = wordGap(gaps, m_letter);
        // Larger type has wider gaps between its letters too: a heading's
        // word space is the page's grown with its letters.
        std::vector<int> letterHeights;
        for (const auto &lines : drafts) {
            for (const LineDraft &line : lines)
                letterHeights.push_back(line.letterHeight);
        }
        const int usualLetterHeight = std::max(1, median(letterHeights));
        for (size_t block = 0; block < drafts.size(); ++block) {
            SourceBlock &target = m_page.blocks[block];
            for (const LineDraft &draft : drafts[block]) {
                const double larger = std::clamp(double(draft.letterHeight) / usualLetterHeight, 1.0, 4.0);
                SourceLine line = lineOf(draft, larger > 1.25 ? int(gap * larger) : gap);
                if (!line.words.empty())
                    target.lines.push_back(std::move(line));
            }
            if (target.kind == SourceBlock::Kind::Text && target.lines.empty())
                target.kind = SourceBlock::Kind::Figure;
        }
        // Small bits with no line of their own (dust) are no figure.
        std::erase_if(m_page.blocks, [this](const SourceBlock &block) {
            return block.kind == SourceBlock::Kind::Figure && block.lines.empty()
                && block.box.height() < kLargeHeight * m_letter && block.box.width() < kLargeWidth * m_letter;
        });
    }

    // The height of the line's tall letters (capitals, ascenders and
    // descenders, which all reach about as far from the x-height): a fifth
    // of its letters are taller, whatever share of them is short.
    int tallLetterHeight(const LineDraft &draft) const
    {
        std::vector<int> letters;
        for (const int index : draft.pieces) {
            if (m_pieces[size_t(index)].kind == PieceKind::Letter)
                letters.push_back(m_pieces[size_t(index)].box.height());
        }
        if (letters.empty())
            return 1;
        const auto tall = letters.begin() + std::ptrdiff_t(letters.size() * 8 / 10);
        std::nth_element(letters.begin(), tall, letters.end());
        return std::max(1, *tall);
    }

    static int baselineAt(const LineDraft &draft, int x)
    {
        return draft.baseline + int(std::lround(draft.slope * (x - draft.middle)));
    }

    SourceLine lineOf(const LineDraft &draft, int gap)
    {
        SourceLine line;
        line.baseline = draft.baseline;
        line.xHeight = std::max(1, draft.baseline - draft.coreTop);
        line.letterHeight = draft.letterHeight;
        for (const std::vector<int> &members : groupWords(m_pieces, draft.pieces, gap)) {
            SourceWord word;
            bool letter = false;
            for (const int index : members) {
                word.box = unite(word.box, m_pieces[size_t(index)].box);
                letter = letter || m_pieces[size_t(index)].kind == PieceKind::Letter;
            }
            // A word is letters; marks alone away from them are dust.
            if (!letter)
                continue;
            word.baseline = baselineAt(draft, (word.box.left + word.box.right) / 2);
            const PixelBox &last = m_pieces[size_t(members.back())].box;
            if (members.size() > 1 && looksLikeHyphen(last, word.baseline, line.xHeight))
                word.hyphenLeft = last.left;
            line.words.push_back(std::move(word));
        }
        // Only the line's last word can end in a hyphen that joins.
        for (size_t index = 0; index + 1 < line.words.size(); ++index)
            line.words[index].hyphenLeft = -1;
        if (!m_picture->words.empty())
            takeTextLayerWords(&line, draft);
        return line;
    }

    // The text layer's words on this line replace the pieces' words: their
    // boxes say where one word ends, their text what it says. The ink they
    // cover gives their height, the line's pieces the hyphen's place.
    void takeTextLayerWords(SourceLine *line, const LineDraft &draft)
    {
        PixelBox span;
        for (const int index : draft.pieces)
            span = unite(span, m_pieces[size_t(index)].box);
        std::vector<SourceWord> words;
        for (const PageWord &word : m_picture->words) {
            const int middleX = word.x + word.width / 2;
            const int middleY = word.y + word.height / 2;
            if (middleX < span.left || middleX >= span.right || middleY < span.top || middleY >= span.bottom)
                continue;
            // The word's middle lies nearer this line's middle than any
            // other's: judged by the line's own core.
            if (middleY < draft.coreTop - m_letter || middleY > draft.baseline + m_letter)
                continue;
            SourceWord placed;
            placed.text = word.text;
            for (const int index : draft.pieces) {
                const PixelBox &box = m_pieces[size_t(index)].box;
                const int middle = (box.left + box.right) / 2;
                if (middle >= word.x && middle < word.x + word.width)
                    placed.box = unite(placed.box, box);
            }
            if (placed.box.isEmpty())
                continue;
            placed.baseline = baselineAt(draft, (placed.box.left + placed.box.right) / 2);
            words.push_back(std::move(placed));
        }
        std::sort(words.begin(), words.end(),
            [](const SourceWord &a, const SourceWord &b) { return a.box.left < b.box.left; });
        if (!words.empty() && endsInHyphen(words.back().text)) {
            SourceWord &last = words.back();
            // The last piece of the word, when it is a mark, is the hyphen.
            int hyphen = last.box.right - std::max(1, last.box.width() / int(last.text.size()));
            for (const int index : draft.pieces) {
                const Piece &piece = m_pieces[size_t(index)];
                if (piece.kind == PieceKind::Mark && piece.box.right == last.box.right
                    && piece.box.left > last.box.left)
                    hyphen = piece.box.left;
            }
            last.hyphenLeft = hyphen;
            last.text = withoutHyphen(last.text);
        }
        line->words = std::move(words);
    }

    void settleTypeSizes()
    {
        std::vector<int> heights;
        std::vector<int> pitches;
        for (const SourceBlock &block : m_page.blocks) {
            for (size_t index = 0; index < block.lines.size(); ++index) {
                heights.push_back(block.lines[index].xHeight);
                if (index > 0)
                    pitches.push_back(block.lines[index].baseline - block.lines[index - 1].baseline);
            }
        }
        m_page.xHeight = std::max(1, median(heights));
        std::vector<int> letters;
        for (const SourceBlock &block : m_page.blocks) {
            for (const SourceLine &line : block.lines)
                letters.push_back(line.letterHeight);
        }
        m_page.letterHeight = std::max(1, median(std::move(letters)));
        m_page.linePitch = pitches.empty() ? m_page.xHeight * 27 / 10 : median(pitches);
    }

    // The block's left edge is where most lines start, its right where the
    // longest end; a line indented from it starts a paragraph, one that stops
    // short of it ends one, and so does a gap of more than a line.
    void markParagraphs()
    {
        std::vector<int> widths;
        std::vector<int> starts;
        for (const SourceBlock &block : m_page.blocks) {
            for (const SourceLine &line : block.lines) {
                widths.push_back(line.words.back().box.right - line.words.front().box.left);
                starts.push_back(line.words.front().box.left);
            }
        }
        const int usualWidth = median(widths);
        const int usualLeft = median(starts);
        bool firstText = true;
        const SourceLine *lineBefore = nullptr; // in reading order, with no figure between
        for (SourceBlock &block : m_page.blocks) {
            if (block.lines.empty()) {
                lineBefore = nullptr;
                continue;
            }
            std::vector<int> lefts;
            int right = 0;
            for (const SourceLine &line : block.lines) {
                lefts.push_back(line.words.front().box.left);
                right = std::max(right, line.words.back().box.right);
            }
            const int left = *std::min_element(lefts.begin(), lefts.end());
            const int xHeight = m_page.xHeight;
            for (size_t index = 0; index < block.lines.size(); ++index) {
                SourceLine &line = block.lines[index];
                const int lineLeft = line.words.front().box.left;
                const int lineRight = line.words.back().box.right;
                if (block.lines.size() == 1) {
                    // Alone in its block: a full line may go on from the
                    // column before; a short one ends a paragraph, and starts
                    // one (a heading) when it is set in, in larger type or
                    // comes after text of this page, not where the page goes
                    // on from the last.
                    const bool shortLine = lineRight - lineLeft < usualWidth * 9 / 10;
                    const bool largerType = line.letterHeight * 100 > m_page.letterHeight * 115;
                    line.paragraphStart
                        = shortLine && (!firstText || lineLeft - usualLeft > xHeight * 8 / 10 || largerType);
                    line.paragraphEnd = shortLine;
                    continue;
                }
                const bool indented = lineLeft - left > xHeight * 8 / 10;
                const bool gapAbove
                    = index > 0 && line.baseline - block.lines[index - 1].baseline > m_page.linePitch * 17 / 10;
                const bool shortBefore = index > 0 && block.lines[index - 1].paragraphEnd;
                // A short line in larger type is a heading close to its text.
                const bool heading
                    = line.letterHeight * 100 > m_page.letterHeight * 115 && lineRight - lineLeft < usualWidth * 9 / 10;
                line.paragraphStart = indented || gapAbove || shortBefore || heading;
                // Set ragged or justified, a line ends its paragraph when the
                // next line's first word would have fitted at its end; the
                // block's last line, when it stops well short.
                const int room = right - lineRight;
                line.paragraphEnd = index + 1 < block.lines.size()
                    ? room > block.lines[index + 1].words.front().box.width() + xHeight
                    : room > (right - left) / 5;
                line.paragraphEnd = line.paragraphEnd || heading;
                if (index > 0 && line.paragraphStart)
                    block.lines[index - 1].paragraphEnd = true;
            }
            // A block well below the one before starts a paragraph; a block
            // beside it, a column's top, goes on with it.
            SourceLine &first = block.lines.front();
            if (lineBefore && first.baseline - lineBefore->baseline > m_page.linePitch * 17 / 10)
                first.paragraphStart = true;
            lineBefore = &block.lines.back();
            firstText = false;
        }
    }

    // A running head above the body, a page number or footer line below it:
    // a block of one short line in the body's type, beyond the first or last
    // block of several lines. A page left with no text line stays a page of
    // its own, as a blank one does.
    void leaveOutHeadsAndFolios()
    {
        int bodyTop = m_picture->height;
        int bodyBottom = 0;
        for (const SourceBlock &block : m_page.blocks) {
            if (block.lines.size() > 1) {
                bodyTop = std::min(bodyTop, block.box.top);
                bodyBottom = std::max(bodyBottom, block.box.bottom);
            }
        }
        if (bodyBottom == 0) {
            // No body (a nearly blank page, a title page): a short line in the
            // top or bottom eighth of the page is its head or its number.
            const int margin = m_picture->height / 8;
            std::erase_if(m_page.blocks, [&](const SourceBlock &block) {
                return block.lines.size() == 1 && block.lines.front().words.size() <= 4
                    && (block.box.bottom <= margin || block.box.top >= m_picture->height - margin);
            });
            return;
        }
        std::erase_if(m_page.blocks, [&](const SourceBlock &block) {
            const bool outside = block.box.bottom <= bodyTop || block.box.top >= bodyBottom;
            // The rule that sets a running head or footnote off goes with it.
            if (block.kind == SourceBlock::Kind::Figure)
                return outside && block.box.height() < m_letter / 2;
            if (block.lines.size() != 1)
                return false;
            const SourceLine &line = block.lines.front();
            // By its tall letters: a page number has no short ones to show an
            // x-height by.
            const bool bodyType = line.letterHeight <= m_page.letterHeight * 115 / 100;
            return bodyType
                && ((block.box.bottom <= bodyTop && line.words.size() <= 10)
                    || (block.box.top >= bodyBottom && line.words.size() <= 4));
        });
    }

    std::shared_ptr<const RenderedPage> m_picture;
    SourcePage m_page;
    std::vector<Piece> m_pieces;
    int m_letter = 0;
};

} // namespace

SourcePage readSourcePage(int pageIndex, std::shared_ptr<const RenderedPage> picture)
{
    return PageReader(pageIndex, std::move(picture)).read();
}

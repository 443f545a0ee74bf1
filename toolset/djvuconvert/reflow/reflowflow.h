#pragma once

#include "reflow/sourcepage.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

// Lays the words of source pages (pagereading.h) out again on pages of the
// reader's screen, in the size they were rendered at: one flow through the
// whole book, so a paragraph goes on from one source page to the next.
// - Words stand on a common baseline, evenly spaced, each line filled to
//   the right margin but a paragraph's last; a paragraph's first line is
//   indented.
// - A line that ends in a hyphen and goes on in the next source line is
//   joined with it, hyphen removed, where both halves meet within an output
//   line; at the end of an output line the hyphen stays.
// - A figure is placed whole after the line being filled, scaled down only
//   where it is wider or taller than the screen allows.
// - A page without text lines (a picture, a blank page, a placeholder)
//   stays a page of its own, fitted to the screen.
// Every word placed carries its text at its new place (RenderedPage::words).
// Pages are handed out as soon as they are full, so only a few source
// pages are held at a time.
class ReflowFlow {
public:
    ReflowFlow(int screenWidth, int screenHeight);
    ~ReflowFlow();
    ReflowFlow(const ReflowFlow &) = delete;
    ReflowFlow &operator=(const ReflowFlow &) = delete;

    // Source pages in their order, each once.
    void add(const SourcePage &page);
    // Puts out what is still held; nothing may be added after it.
    void finish();
    // The pages made full since the last call, in order.
    std::vector<RenderedPage> takePages();

    // For every page made so far (from 0), the first and last source page
    // (from 0) of what it holds: its words, figures, or a source page that
    // gave nothing to show (only a running head, say) and stands where the
    // flow was.
    const std::vector<std::pair<int, int>> &sourcesOfPages() const { return m_sources; }
    // The page (from 0) that holds the source page's first word or figure;
    // -1 for a page not yet placed.
    int pageOfSource(int pageIndex) const;

private:
    struct Piece;
    struct Unit;
    struct Draft;

    void addUnit(Unit unit);
    void commitLine(bool justify);
    void placeFigures();
    void placeFigure(const Piece &figure);
    void placePicturePage(const SourcePage &page);
    void finishDraft();
    void touch(int pageIndex);
    int lineXHeight(const Unit *next) const;
    int lineWidth(int xHeight) const;

    const int m_width;
    const int m_height;
    const int m_marginX;
    const int m_marginY;
    std::unique_ptr<Draft> m_draft;
    std::vector<Unit> m_line;
    std::deque<Piece> m_figures; // waiting for the line being filled
    bool m_paragraphStart = true; // the line being filled starts a paragraph
    bool m_previousEnded = true; // the last source line ended its paragraph
    int m_previousLetterHeight = 0; // the last source line's, 0 before the first
    bool m_joinNext = false; // the next word completes a hyphenated one
    int m_xHeight = 0; // of the text of the last source page
    int m_lastBaseline = -1; // on the draft, -1 when no line is on it yet
    int m_cursor; // the draft's first free row
    std::vector<RenderedPage> m_done;
    std::vector<std::pair<int, int>> m_sources;
    std::vector<int> m_pageOfSource;
};

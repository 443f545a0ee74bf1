#pragma once

#include "convert/itemreport.h"
#include "convert/runandwait.h"

#include <QSet>
#include <QStringList>

#include <functional>

// Follows one tool of an item while it runs: turns its progress lines into
// ItemProgress for the host, and keeps its last error lines so that a
// failure can be explained in plain words afterwards.
class ToolListener : public ToolWatch {
public:
    enum class Tool { ImageConverter, Outline, PdfMaker, BookMaker };

    // document: the item's source, which tools name in their messages and
    // the reason need not repeat.
    ToolListener(Tool tool, std::function<void(const ItemProgress &)> progress, QString document = {});

    void outputLine(const QString &line) override;
    void errorLine(const QString &line) override;
    std::chrono::milliseconds stallLimit() const override { return m_stallLimit; }
    void stalled() override { m_stalled = true; }
    std::chrono::milliseconds progressLimit() const override { return m_progressLimit; }
    void overran() override { m_overran = true; }

    // Zero (the default): the tool is never taken to hang.
    void setStallLimit(std::chrono::milliseconds limit) { m_stallLimit = limit; }
    // Zero (the default): the tool may go without progress as long as it likes.
    void setProgressLimit(std::chrono::milliseconds limit) { m_progressLimit = limit; }
    // The folder the tool writes into, named when its disk is full.
    void setWorkFolder(const QString &folder) { m_workFolder = folder; }

    // The page count the image converter announced; 0 until it did.
    int pageCount() const { return m_pageCount; }
    // The pages the book must hold: the document's, or, once two-page scans
    // were split, as many as the image converter said it wrote (never
    // fewer than the document's: a page less is a page lost).
    // Reflowed, the book has as many pages as the image converter wrote,
    // more or fewer than the document's.
    int bookPageCount() const { return m_reflowed ? m_writtenPages : qMax(m_pageCount, m_writtenPages); }
    // Whether the image converter reflowed the pages and said which of the
    // document's pages each book page holds.
    bool reflowed() const { return m_reflowed; }
    // Reflowed: the document's pages (from 1) that no book page holds.
    QList<int> missingSourcePages() const;
    // The pages (from 1) the image converter could not read and put in as
    // placeholders, and why, each reason once.
    const QList<int> &damagedPages() const { return m_damagedPages; }
    QString damage() const { return m_damageReasons.join(QStringLiteral("; ")); }

    // Whether the tool did its job: exit code 0, or for the image converter
    // its own code for a whole book with placeholder pages, which it has told of.
    bool succeeded(int exitCode) const;

    // Why the tool failed with this exit code, from what it said.
    QString failureReason(int exitCode) const;

private:
    QString lastMeaningfulLine() const;

    Tool m_tool;
    QString m_document;
    std::function<void(const ItemProgress &)> m_progress;
    QStringList m_errors;
    int m_pageCount = 0;
    int m_writtenPages = 0;
    bool m_reflowed = false;
    QSet<int> m_sourcesShown; // reflowed: the document's pages some book page holds
    std::chrono::milliseconds m_stallLimit {};
    std::chrono::milliseconds m_progressLimit {};
    QString m_workFolder;
    bool m_stalled = false;
    bool m_overran = false;
    QList<int> m_damagedPages;
    QStringList m_damageReasons;
};

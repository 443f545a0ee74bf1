/*
 * Marks the rows of a file list with each item's progress through a conversion run. A state, a
 * per-item token and the resulting book path are stored in the row's own data, so they travel with
 * the row when it is dragged. begin marks every row Waiting, and started finds the item's row and
 * tags it with a fresh token. progressed and finished reach that row through currentRow, which
 * looks for the token rather than trusting a position. end clears the marks the run never settled;
 * started and finished are expected in pairs, one pair per item, between begin and end.
 */
#include "app/ui/runrows.h"

#include "convert/itemreport.h"
#include "input/ui/filelistview.h"

namespace {

constexpr int StateRole = FileListView::FirstRowDataRole;
constexpr int BookRole = FileListView::FirstRowDataRole + 1;
constexpr int TokenRole = FileListView::FirstRowDataRole + 2;

// Builds a row's tooltip from the report. A converted item names its output, followed on further
// lines by the damage text when pages were damaged and by the note when there is one.
QString tooltipOf(const ItemReport &report)
{
    switch (report.state) {
    case ItemReport::State::Converted: {
        QString text = report.isDamaged()
            ? QStringLiteral("Converted with damaged pages: ") + report.output + u'\n' + report.damageText()
            : QStringLiteral("Converted: ") + report.output;
        if (!report.note.isEmpty())
            text += u'\n' + report.note;
        return text;
    }
    case ItemReport::State::Failed:
        return QStringLiteral("Failed: ") + report.reason;
    case ItemReport::State::Stopped:
        return QStringLiteral("Stopped before it was converted");
    }
    // Reached only by a state value outside the switch's cases, which gets an empty tooltip.
    return {};
}

// A converted report splits into Damaged or Converted, so the row's icon shows whether pages were
// damaged.
RowState rowStateOf(const ItemReport &report)
{
    switch (report.state) {
    case ItemReport::State::Converted:
        return report.isDamaged() ? RowState::Damaged : RowState::Converted;
    case ItemReport::State::Failed:
        return RowState::Failed;
    case ItemReport::State::Stopped:
        return RowState::Stopped;
    }
    return RowState::None;
}

} // namespace

RunRows::RunRows(FileListView &list)
    : m_list(list)
{
}

void RunRows::begin()
{
    // With the token cleared, a progress or finish arriving before any started reaches no row.
    m_currentToken = 0;
    for (int i = 0; i < m_list.topLevelItemCount(); ++i)
        setState(m_list.topLevelItem(i), RowState::Waiting, QStringLiteral("Waiting"));
}

void RunRows::started(int position, const QString &source)
{
    QTreeWidgetItem *row = rowOfStartedItem(position, source);
    if (!row) {
        // With no matching row, the token is cleared so this item's progress and finish are
        // dropped instead of landing on the previous item's row.
        m_currentToken = 0;
        return;
    }
    // Tokens count up from 1 and are never reused, so a token left over from an earlier item
    // cannot match the current one; 0 is kept for "no current row".
    m_currentToken = ++m_lastToken;
    row->setData(0, TokenRole, m_currentToken);
    // Remembered so currentRow checks this index first and only scans the list when the row has
    // moved.
    m_lastSeenAt = m_list.indexOfTopLevelItem(row);
    setState(row, RowState::Converting, QStringLiteral("Converting"));
}

void RunRows::progressed(const ItemProgress &progress)
{
    if (QTreeWidgetItem *row = currentRow())
        row->setToolTip(0, QStringLiteral("Converting: ") + progress.text());
}

void RunRows::finished(const ItemReport &report)
{
    QTreeWidgetItem *row = currentRow();
    // The token is dropped whatever the lookup found, so a late progress event after the finish
    // reaches no row.
    m_currentToken = 0;
    if (!row)
        return;
    // setState wipes the book role, so the output is written after it, and only for converted
    // items (damaged ones included); bookOf reads it back.
    setState(row, rowStateOf(report), tooltipOf(report));
    if (report.state == ItemReport::State::Converted)
        row->setData(0, BookRole, report.output);
}

void RunRows::end()
{
    m_currentToken = 0;
    for (int i = 0; i < m_list.topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list.topLevelItem(i);
        const RowState state = stateOf(row);
        // Finished, failed and stopped rows keep their marks. Only rows still waiting, or left
        // converting when a run stopped, are unmarked.
        if (state == RowState::Waiting || state == RowState::Converting)
            setState(row, RowState::None, {});
    }
}

RowState RunRows::stateOf(const QTreeWidgetItem *row)
{
    // A null row reads as None.
    return row ? static_cast<RowState>(row->data(0, StateRole).toInt()) : RowState::None;
}

QString RunRows::bookOf(const QTreeWidgetItem *row)
{
    const RowState state = stateOf(row);
    return state == RowState::Converted || state == RowState::Damaged ? row->data(0, BookRole).toString() : QString();
}

// The run read the item's path at its position, then let the window in: by
// now the row may have been dragged elsewhere. The row at the position
// is taken if it still holds the path, else the first waiting row that does.
QTreeWidgetItem *RunRows::rowOfStartedItem(int position, const QString &source) const
{
    // position counts from 1, hence the -1. An index outside the list gives a null item, which
    // falls through to the scan.
    QTreeWidgetItem *atPosition = m_list.topLevelItem(position - 1);
    if (atPosition && atPosition->text(0) == source)
        return atPosition;
    for (int i = 0; i < m_list.topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list.topLevelItem(i);
        // Only a Waiting row qualifies, so when paths repeat, a row already done is not taken a
        // second time.
        if (row->text(0) == source && stateOf(row) == RowState::Waiting)
            return row;
    }
    return nullptr;
}

QTreeWidgetItem *RunRows::currentRow()
{
    if (m_currentToken == 0)
        return nullptr;
    const auto holdsToken
        = [this](const QTreeWidgetItem *row) { return row && row->data(0, TokenRole).toULongLong() == m_currentToken; };
    // The cheap check first. A row dragged elsewhere fails it; the scan below then finds the row
    // and updates the remembered index.
    if (QTreeWidgetItem *seen = m_list.topLevelItem(m_lastSeenAt); holdsToken(seen))
        return seen;
    for (int i = 0; i < m_list.topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list.topLevelItem(i);
        if (holdsToken(row)) {
            m_lastSeenAt = i;
            return row;
        }
    }
    // The row was removed: nothing more of this item is shown.
    m_currentToken = 0;
    return nullptr;
}

void RunRows::setState(QTreeWidgetItem *row, RowState state, const QString &tooltip)
{
    row->setData(0, StateRole, static_cast<int>(state));
    // The token survives only while a row is Converting, and every other state drops it, so a
    // finished row can never be taken for the current one.
    row->setData(0, TokenRole, state == RowState::Converting ? row->data(0, TokenRole) : QVariant());
    // The book is wiped on every change; finished writes it back afterwards for converted rows.
    row->setData(0, BookRole, QVariant());
    row->setIcon(0, rowStateIcon(state));
    row->setToolTip(0, tooltip);
}

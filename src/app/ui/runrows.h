#pragma once

#include "app/ui/rowstate.h"

#include <QString>

class FileListView;
class QTreeWidgetItem;
struct ItemProgress;
struct ItemReport;

// Shows on the list's rows how a run is getting on: a mark and a tooltip per
// row. The list stays open to the user during a run, who may drag rows about
// (which carries a row's state with its path) or remove them, so the row of
// the current item is followed by a token stored in the row itself and is
// forgotten when that row goes.
class RunRows {
public:
    explicit RunRows(FileListView &list);

    // The run reached its items: every row listed now waits for its turn.
    void begin();
    // position is where the item stood in the list when the run read it.
    void started(int position, const QString &source);
    void progressed(const ItemProgress &progress);
    void finished(const ItemReport &report);
    // The run is over: rows it never came to lose their waiting mark.
    void end();

    static RowState stateOf(const QTreeWidgetItem *row);
    // The book a converted row's document became (also one with damaged
    // pages); empty for other rows.
    static QString bookOf(const QTreeWidgetItem *row);

private:
    QTreeWidgetItem *rowOfStartedItem(int position, const QString &source) const;
    QTreeWidgetItem *currentRow();
    void setState(QTreeWidgetItem *row, RowState state, const QString &tooltip);

    FileListView &m_list;
    // The current item's token, 0 when there is no current row, and where
    // its row was last seen, which is looked at first.
    quint64 m_currentToken = 0;
    quint64 m_lastToken = 0;
    int m_lastSeenAt = -1;
};

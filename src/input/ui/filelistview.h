#pragma once

#include "input/filelist.h"

#include <QPersistentModelIndex>
#include <QTreeWidget>

class Dialogs;
class ErrorReporter;
class WindowPointer;

// The window's file list: a one-column report view whose rows show their
// path text. Files and folders dropped from the file manager are appended;
// the user removes a row with Delete or a double click, and drags a path to
// other rows, which exchanges it with each row it passes.
class FileListView : public QTreeWidget, public FileList {
    Q_OBJECT
public:
    // Roles from FirstRowDataRole on are the window's own (a row's state in a
    // run). Like the icon and the tooltip they belong to the path, so they
    // travel with it when a drag exchanges rows.
    static constexpr int FirstRowDataRole = Qt::UserRole;
    static constexpr int RowDataRoleCount = 4;

    explicit FileListView(QWidget *parent = nullptr);

    int count() const override;
    QString itemText(int position) const override;
    void append(const QString &path) override;

    // The window whose hourglass marks it busy; while busy, removal and
    // clearing leave the list alone. Hovering the list sets its pointer back
    // to the default unless busy.
    void setWindowPointer(WindowPointer *pointer);
    // Where errors of a dropped folder's scan are shown; needed before a drop.
    void setErrorReporter(ErrorReporter *reporter);
    // Where dropped paths that cannot be documents are named; without it they
    // are left out unannounced.
    void setDialogs(Dialogs *dialogs);
    // The folder that holds "drag.ico", the pointer shown while dragging a row.
    void setApplicationFolder(const QString &folder);

    // "Clear List": removes every item unless the window is busy.
    void ClearList();
    // Removes the selected item unless the window is busy.
    void removeSelectedItem();

Q_SIGNALS:
    // The context menu was asked for over a row (null: over no row).
    void rowMenuRequested(QTreeWidgetItem *item, const QPoint &globalPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool isBusy() const;
    void startItemDrag();
    void dragStep(const QPoint &position);
    void scrollNearEdge(int hoverRow, int y);

    WindowPointer *m_windowPointer = nullptr;
    ErrorReporter *m_errorReporter = nullptr;
    Dialogs *m_dialogs = nullptr;
    QString m_applicationFolder;
    // True from a press on the list until the release.
    bool ListButtonDown = false;
    // The row whose path is being dragged; it becomes invalid when the row
    // leaves the list.
    QPersistentModelIndex DragItem;
};

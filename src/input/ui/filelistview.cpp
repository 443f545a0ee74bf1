#include "input/ui/filelistview.h"

#include "base/ui/cursorfile.h"
#include "base/windowpointer.h"
#include "input/droppedpaths.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {
// The local files of dropped data, in the order of the drop. Paths are
// taken in the platform's own form, as the file manager would hand them.
QStringList droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    return paths;
}

// A drop is always taken as a copy: the list only names the files, and a
// file manager that was told "moved" would delete what it sent.
void acceptAsCopy(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// The path text and what belongs to it: its icon, its tooltip, the window's
// own roles.
QList<int> carriedRoles()
{
    QList<int> roles { Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole };
    for (int i = 0; i < FileListView::RowDataRoleCount; ++i)
        roles << FileListView::FirstRowDataRole + i;
    return roles;
}

void exchangeContents(QTreeWidgetItem *first, QTreeWidgetItem *second)
{
    for (const int role : carriedRoles()) {
        const QVariant firstValue = first->data(0, role);
        first->setData(0, role, second->data(0, role));
        second->setData(0, role, firstValue);
    }
}
} // namespace

FileListView::FileListView(QWidget *parent)
    : QTreeWidget(parent)
    , m_applicationFolder(applicationFolder())
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows move by the item drag below, never by a drag-and-drop of their
    // own; only drops from outside are taken.
    setDragEnabled(false);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setAutoScroll(false);
    setMouseTracking(true);
}

int FileListView::count() const
{
    return topLevelItemCount();
}

QString FileListView::itemText(int position) const
{
    if (position < 1 || position > count())
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return topLevelItem(position - 1)->text(0);
}

void FileListView::append(const QString &path)
{
    auto *item = new QTreeWidgetItem(this);
    item->setText(0, path);
}

void FileListView::setWindowPointer(WindowPointer *pointer)
{
    m_windowPointer = pointer;
}

void FileListView::setErrorReporter(ErrorReporter *reporter)
{
    m_errorReporter = reporter;
}

void FileListView::setDialogs(Dialogs *dialogs)
{
    m_dialogs = dialogs;
}

void FileListView::setApplicationFolder(const QString &folder)
{
    m_applicationFolder = folder;
}

void FileListView::ClearList()
{
    if (!isBusy())
        clear();
}

void FileListView::removeSelectedItem()
{
    if (isBusy() || count() == 0)
        return;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (!selected.isEmpty())
        delete takeTopLevelItem(indexOfTopLevelItem(selected.first()));
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        removeSelectedItem();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *)
{
    removeSelectedItem();
}

void FileListView::mousePressEvent(QMouseEvent *event)
{
    ListButtonDown = true;
    QTreeWidget::mousePressEvent(event);
    if (itemAt(event->position().toPoint()))
        startItemDrag();
}

void FileListView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_windowPointer && !m_windowPointer->isBusy())
        m_windowPointer->setPointer(Pointer::Default);
    if (!ListButtonDown) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    dragStep(event->position().toPoint());
}

void FileListView::mouseReleaseEvent(QMouseEvent *event)
{
    ListButtonDown = false;
    setCursor(Qt::ArrowCursor);
    QTreeWidget::mouseReleaseEvent(event);
}

void FileListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedPaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        acceptAsCopy(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedPaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        acceptAsCopy(event);
}

void FileListView::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    Q_ASSERT_X(m_errorReporter, "FileListView::dropEvent", "setErrorReporter() was not called");
    // Accepted before the scan, which yields to the event loop: the event is
    // not touched again after that.
    acceptAsCopy(event);
    const DocumentRefusals refusals = AppendDroppedPaths(*this, paths, *m_errorReporter);
    if (m_dialogs)
        refusals.show(*m_dialogs);
}

// A right press has begun a row drag like any press; the menu takes the
// release, so the drag ends here or the next move would exchange rows.
void FileListView::contextMenuEvent(QContextMenuEvent *event)
{
    ListButtonDown = false;
    setCursor(Qt::ArrowCursor);
    Q_EMIT rowMenuRequested(itemAt(event->pos()), event->globalPos());
}

bool FileListView::isBusy() const
{
    return m_windowPointer && m_windowPointer->isBusy();
}

// A missing or unreadable icon leaves the pointer as it is; the drag works
// the same without it.
void FileListView::startItemDrag()
{
    if (const std::optional<QCursor> cursor = loadCursorFile(m_applicationFolder + QStringLiteral("/drag.ico")))
        setCursor(*cursor);
    const QList<QTreeWidgetItem *> selected = selectedItems();
    DragItem = selected.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(indexFromItem(selected.first()));
}

void FileListView::dragStep(const QPoint &position)
{
    QTreeWidgetItem *HoverItem = itemAt(position);
    QTreeWidgetItem *dragged = DragItem.isValid() ? itemFromIndex(DragItem) : nullptr;
    if (!dragged || !HoverItem || dragged->text(0) == HoverItem->text(0))
        return;
    exchangeContents(dragged, HoverItem);
    setCurrentItem(HoverItem);
    DragItem = QPersistentModelIndex(indexFromItem(HoverItem));
    scrollNearEdge(indexOfTopLevelItem(HoverItem), position.y());
}

// Within one row of the visible area's top or bottom edge, the neighbouring
// row is scrolled into view so the drag can go on past the edge.
void FileListView::scrollNearEdge(int hoverRow, int y)
{
    const int rowHeight = visualItemRect(topLevelItem(hoverRow)).height();
    if (y < rowHeight && hoverRow >= 1)
        scrollToItem(topLevelItem(hoverRow - 1));
    else if (y > viewport()->height() - rowHeight && hoverRow + 1 < count())
        scrollToItem(topLevelItem(hoverRow + 1));
}

/*
 * Exercises FileListView on its own, outside any window, with a fake window pointer whose state
 * each test sets and reads. The tests fill the view with texts, then remove rows by Delete,
 * Shift+Delete or double click, or clear it. They also drag a pressed row across others to
 * exchange texts, ask for the row menu, and drag near the edges to scroll. Removal and clearing
 * are checked with the default pointer and again with the hourglass, which blocks them. Rows are
 * read back 1-based through itemText and located 0-based through topLevelItem.
 */
#include "base/windowpointer.h"
#include "input/ui/filelistview.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Stands in for the window: it holds the current pointer and counts setPointer calls, so a test
// can tell a pointer left alone from one set again. It starts at Custom so that a reset to Default
// is visible.
class FakeWindowPointer : public WindowPointer {
public:
    Pointer current = Pointer::Custom;
    int changes = 0;

    Pointer pointer() const override { return current; }
    void setPointer(Pointer pointer) override
    {
        current = pointer;
        ++changes;
    }
};
} // namespace

class TestListEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void removalOfTheSelectedItem_data();
    void removalOfTheSelectedItem();
    void busyWindowKeepsEveryItem_data();
    void busyWindowKeepsEveryItem();
    void removalWithNothingToRemove();
    void clearList();
    void dragExchangesTexts_data();
    void dragExchangesTexts();
    void dragEndsOnRelease();
    void contextMenuEndsThePressDrag();
    void removedDragItemIsNoDragItem();
    void movingWithoutButtonOnlyResetsPointer();
    void dragPointerFromIconFile();
    void scrollsNearTheEdges();

private:
    void fill(const QStringList &texts);
    QStringList items() const;
    QPoint rowCentre(int row) const;
    void removeBy(const QString &how);

    FakeWindowPointer m_pointer;
    std::unique_ptr<FileListView> m_view;
    // Created once with the test object, so files written into it, such as drag.ico, remain for
    // the test functions that run after.
    QTemporaryDir m_appFolder;
};

void TestListEditing::init()
{
    // A fresh fake for each test function, dropping the state a previous test left.
    m_pointer = FakeWindowPointer();
    m_view = std::make_unique<FileListView>();
    // The view gets the address of the fake member; cleanup destroys the view before the next init
    // reassigns the fake.
    m_view->setWindowPointer(&m_pointer);
    m_view->setApplicationFolder(m_appFolder.path());
    // A fixed size keeps row positions and the scrolling band predictable; the scroll test needs
    // room for at least four rows.
    m_view->resize(300, 200);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestListEditing::cleanup()
{
    m_view.reset();
}

void TestListEditing::fill(const QStringList &texts)
{
    for (const QString &text : texts)
        m_view->append(text);
}

QStringList TestListEditing::items() const
{
    QStringList texts;
    for (int position = 1; position <= m_view->count(); ++position)
        texts << m_view->itemText(position);
    return texts;
}

// The centre of the row's rectangle in viewport coordinates, where mouse events are sent; row is
// 0-based.
QPoint TestListEditing::rowCentre(int row) const
{
    return m_view->visualItemRect(m_view->topLevelItem(row)).center();
}

void TestListEditing::removeBy(const QString &how)
{
    // The double click in the last branch lands on row 1, the row the removal tests make current.
    if (how == QLatin1String("delete"))
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
    else if (how == QLatin1String("shift delete"))
        QTest::keyClick(m_view.get(), Qt::Key_Delete, Qt::ShiftModifier);
    else
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, rowCentre(1));
}

void TestListEditing::removalOfTheSelectedItem_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Delete") << "delete";
    QTest::newRow("Shift+Delete") << "shift delete";
    QTest::newRow("double click") << "double click";
}

void TestListEditing::removalOfTheSelectedItem()
{
    QFETCH(QString, how);
    fill({ "A", "B", "C" });
    // Row 1, text B, is current, so each way of removing takes B and leaves A and C.
    m_view->setCurrentItem(m_view->topLevelItem(1));
    removeBy(how);
    QCOMPARE(items(), (QStringList { "A", "C" }));
}

void TestListEditing::busyWindowKeepsEveryItem_data()
{
    removalOfTheSelectedItem_data();
}

void TestListEditing::busyWindowKeepsEveryItem()
{
    QFETCH(QString, how);
    fill({ "A", "B", "C" });
    m_view->setCurrentItem(m_view->topLevelItem(1));
    // With the hourglass, none of the three removals nor ClearList changes the list.
    m_pointer.current = Pointer::Hourglass;
    removeBy(how);
    m_view->ClearList();
    QCOMPARE(items(), (QStringList { "A", "B", "C" }));
}

void TestListEditing::removalWithNothingToRemove()
{
    // Delete on an empty list is harmless.
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    QCOMPARE(m_view->count(), 0);
    fill({ "A", "B" });
    m_view->clearSelection();
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    // The double click lands on empty space below the two rows, so no row is hit.
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(10, m_view->viewport()->height() - 5));
    QCOMPARE(items(), (QStringList { "A", "B" }));
}

void TestListEditing::clearList()
{
    fill({ "A", "B" });
    m_view->ClearList();
    QCOMPARE(m_view->count(), 0);
}

void TestListEditing::dragExchangesTexts_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("selectedRow");
    const QStringList abcd { "A", "B", "C", "D" };
    // The dragged text travels by exchanges: over row 1, A and B swap to give B A C D; over row 2,
    // A swaps with C to give B C A D. The selection follows A to row 2.
    QTest::newRow("A over B then C") << abcd << QList<int> { 1, 2 } << QStringList { "B", "C", "A", "D" } << 2;
    // Jumping straight to row 3 exchanges only rows 0 and 3.
    QTest::newRow("A straight to D") << abcd << QList<int> { 3 } << QStringList { "D", "B", "C", "A" } << 3;
    // Going back undoes each exchange in turn, ending where it began.
    QTest::newRow("A there and back") << abcd << QList<int> { 1, 2, 1, 0 } << QStringList { "A", "B", "C", "D" } << 0;
    // The row entered holds the same text, so nothing visible changes and row 0 stays selected.
    QTest::newRow("same path") << QStringList { "X", "X", "Y" } << QList<int> { 1 } << QStringList { "X", "X", "Y" }
                               << 0;
}

void TestListEditing::dragExchangesTexts()
{
    QFETCH(QStringList, start);
    QFETCH(QList<int>, path);
    QFETCH(QStringList, expected);
    QFETCH(int, selectedRow);
    fill(start);
    // The press on row 0 starts the drag; each move visits one row of the path.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, rowCentre(0));
    for (int row : path)
        QTest::mouseMove(m_view->viewport(), rowCentre(row));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, rowCentre(path.last()));
    QCOMPARE(items(), expected);
    // Exactly one item is selected: the row where the dragged text ended.
    QCOMPARE(m_view->selectedItems(), QList<QTreeWidgetItem *> { m_view->topLevelItem(selectedRow) });
}

void TestListEditing::dragEndsOnRelease()
{
    fill({ "A", "B", "C" });
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseMove(m_view->viewport(), rowCentre(1));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, rowCentre(1));
    // A move after the release, with no button held, must not exchange anything.
    QTest::mouseMove(m_view->viewport(), rowCentre(2));
    QCOMPARE(items(), (QStringList { "B", "A", "C" }));
}

// The menu takes the right button's release, so the drag the press began
// ends when the menu is asked for, and later moves exchange nothing.
void TestListEditing::contextMenuEndsThePressDrag()
{
    fill({ "A", "B", "C" });
    QList<QTreeWidgetItem *> asked;
    // Records each row the view asks a menu for.
    connect(m_view.get(), &FileListView::rowMenuRequested, this,
        [&asked](QTreeWidgetItem *item, const QPoint &) { asked << item; });
    QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, rowCentre(0));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, rowCentre(0), m_view->viewport()->mapToGlobal(rowCentre(0)));
    QCoreApplication::sendEvent(m_view->viewport(), &menu);
    QTest::mouseMove(m_view->viewport(), rowCentre(1));
    QTest::mouseMove(m_view->viewport(), rowCentre(2));
    QCOMPARE(items(), (QStringList { "A", "B", "C" }));
    // Here no menu took the release; the test's mouse lets go itself.
    QTest::mouseRelease(m_view->viewport(), Qt::RightButton, {}, rowCentre(2));
    QCOMPARE(items(), (QStringList { "A", "B", "C" }));
    // The menu was asked for once, for the pressed row 0.
    QCOMPARE(asked, QList<QTreeWidgetItem *> { m_view->topLevelItem(0) });
}

void TestListEditing::removedDragItemIsNoDragItem()
{
    fill({ "A", "B", "C" });
    // A click selects row 0 and makes it the drag item; Delete then removes it.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    QCOMPARE(items(), (QStringList { "B", "C" }));
    // A press beside the rows starts no new drag; the removed row is gone.
    const QPoint blank(10, m_view->viewport()->height() - 5);
    // The blank point really lies outside every row.
    QVERIFY(!m_view->itemAt(blank));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, blank);
    QTest::mouseMove(m_view->viewport(), rowCentre(0));
    QTest::mouseMove(m_view->viewport(), rowCentre(1));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(items(), (QStringList { "B", "C" }));
}

void TestListEditing::movingWithoutButtonOnlyResetsPointer()
{
    fill({ "A", "B" });
    m_view->setCurrentItem(m_view->topLevelItem(0));
    QTest::mouseMove(m_view->viewport(), rowCentre(1));
    // A move without a button puts the pointer back to Default and exchanges nothing, even with a
    // current item.
    QCOMPARE(m_pointer.current, Pointer::Default);
    QCOMPARE(items(), (QStringList { "A", "B" }));

    m_pointer.current = Pointer::Hourglass;
    m_pointer.changes = 0;
    QTest::mouseMove(m_view->viewport(), rowCentre(0));
    QCOMPARE(m_pointer.current, Pointer::Hourglass);
    // With the hourglass set, the move does not call setPointer at all.
    QCOMPARE(m_pointer.changes, 0);

    // The drag itself does not look at the busy state.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseMove(m_view->viewport(), rowCentre(1));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(items(), (QStringList { "B", "A" }));
}

void TestListEditing::dragPointerFromIconFile()
{
    fill({ "A", "B" });
    // No icon file: the pointer stays as it was and the drag still works.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(m_view->viewport(), rowCentre(1));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(items(), (QStringList { "B", "A" }));

    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    QVERIFY(icon.save(m_appFolder.filePath("drag.ico"), "ico"));
    // With drag.ico in the application folder, the press switches to a bitmap pointer; a press and
    // release on the same row exchange nothing.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(m_view->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
}

void TestListEditing::scrollsNearTheEdges()
{
    QStringList texts;
    for (int i = 0; i < 40; ++i)
        texts << QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0'));
    fill(texts);
    QScrollBar *bar = m_view->verticalScrollBar();
    const int rowHeight = m_view->visualItemRect(m_view->topLevelItem(0)).height();
    // There must be room for an edge band at the top and the bottom plus rows between them.
    QVERIFY(m_view->viewport()->height() >= 4 * rowHeight);

    // Down through the middle rows: no scrolling until the bottom edge.
    const int height = m_view->viewport()->height();
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, rowCentre(0));
    // The moves stop before the last row-height of the viewport, the band that scrolls down, so
    // the bar must still be at 0.
    for (int row = 1; rowCentre(row).y() < height - rowHeight; ++row)
        QTest::mouseMove(m_view->viewport(), rowCentre(row));
    QCOMPARE(bar->value(), 0);
    // Two pixels above the bottom lies inside the bottom band.
    const QPoint bottomEdge(5, height - 2);
    const int bottomRow = m_view->indexOfTopLevelItem(m_view->itemAt(bottomEdge));
    QTest::mouseMove(m_view->viewport(), bottomEdge);
    QVERIFY(bar->value() > 0);
    // The row after the one at the edge is now wholly inside the viewport.
    QVERIFY(m_view->viewport()->rect().contains(m_view->visualItemRect(m_view->topLevelItem(bottomRow + 1))));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, bottomEdge);

    // Up at the top edge: the row above comes into view.
    m_view->scrollToBottom();
    // topRow is the first visible row; being above 0 shows the list really scrolled.
    const int topRow = m_view->indexOfTopLevelItem(m_view->itemAt(QPoint(5, rowHeight / 2)));
    QVERIFY(topRow > 0);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, rowCentre(topRow + 2));
    // This move stays below the top band and sets the scroll value to compare with.
    QTest::mouseMove(m_view->viewport(), rowCentre(topRow + 1));
    const int before = bar->value();
    QTest::mouseMove(m_view->viewport(), QPoint(5, rowHeight / 2));
    QVERIFY(bar->value() < before);
    // The row above the former first visible row now shows, at least in part.
    QVERIFY(m_view->viewport()->rect().intersects(m_view->visualItemRect(m_view->topLevelItem(topRow - 1))));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, rowHeight / 2));
}

QTEST_MAIN(TestListEditing)
#include "test_listediting.moc"

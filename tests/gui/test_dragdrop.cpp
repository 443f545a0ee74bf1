/*
 * Tests the list's drag-and-drop handling by building drag-enter, drag-move and drop events by
 * hand, sending them straight to the list's viewport and then reading the list's items back. Each
 * test gets a fresh view wired to an ErrorReporter over scripted dialogs, and cleanup fails the
 * test if any error report was raised. Fixture trees on disk supply files, folders, missing paths
 * and, outside Windows, a FIFO. The tests check what is listed and in which order, which data is
 * refused, that the answered action is always a copy, and the message that names paths left out.
 */
#include "base/errorreport.h"
#include "input/ui/filelistview.h"
#include "support/scripteddialogs.h"
#include "support/treefixture.h"

#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {
// Wraps each path as a local-file URL; the caller owns the returned object, and dragAndDrop takes
// it over.
QMimeData *fileData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Text shaped like a path but carrying no URLs, so a list that accepts only files must refuse it.
QMimeData *textData()
{
    auto *data = new QMimeData;
    data->setText(QStringLiteral("/tmp/some/file.djvu"));
    return data;
}

// A URL that is not a local file.
QMimeData *webData()
{
    auto *data = new QMimeData;
    data->setUrls({ QUrl(QStringLiteral("https://example.org/book.djvu")) });
    return data;
}

// Sorts a copy so the caller's list keeps its order; used where only the set of listed paths is
// compared.
QStringList sorted(QStringList items)
{
    items.sort();
    return items;
}
} // namespace

class TestDragDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void refusesDataWithoutFiles_data();
    void refusesDataWithoutFiles();
    void filesAreListedExactlyAsDropped();
    void folderListsTheDocumentsOfItsTree();
    void twoFoldersEachListedOnce();
    void folderAndFileInDropOrder();
    void dropIsAlwaysTakenAsACopy_data();
    void dropIsAlwaysTakenAsACopy();
    void pathsThatCannotBeDocumentsAreRefused();

private:
    // Sends a drag over the list and then the drop; answers whether the drag
    // was accepted.
    bool dragAndDrop(QMimeData *data);
    QStringList items() const;

    ScriptedDialogs m_dialogs;
    // Declared before m_view, so members are destroyed view first, while the reporter it points at
    // still exists.
    std::unique_ptr<ErrorReporter> m_reporter;
    std::unique_ptr<FileListView> m_view;
};

void TestDragDrop::init()
{
    m_reporter = std::make_unique<ErrorReporter>(m_dialogs, QStringLiteral("support@example.org"));
    m_view = std::make_unique<FileListView>();
    m_view->setErrorReporter(m_reporter.get());
    m_view->resize(400, 200);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestDragDrop::cleanup()
{
    m_view.reset();
    QVERIFY(m_dialogs.errorReports.isEmpty());
}

bool TestDragDrop::dragAndDrop(QMimeData *data)
{
    // Owning the data here frees it on every path, refused drags included; the events only borrow
    // the pointer.
    const std::unique_ptr<QMimeData> owned(data);
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // A new event starts accepted, so without this isAccepted would report true whatever the view
    // decided.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(m_view->viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QCoreApplication::sendEvent(m_view->viewport(), &move);
    // qFatal rather than QVERIFY, because QVERIFY returns from a void function and this helper
    // returns bool.
    if (enter.isAccepted() != move.isAccepted())
        qFatal("drag enter and drag move disagree");
    // The drop itself arrives even when refused, to prove it changes nothing.
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view->viewport(), &drop);
    // The answer is the enter event's verdict; whether the drop itself was accepted is not checked
    // here.
    return enter.isAccepted();
}

QStringList TestDragDrop::items() const
{
    QStringList texts;
    // Items are numbered from 1 through count(), so both ends of the loop are inclusive.
    for (int position = 1; position <= m_view->count(); ++position)
        texts << m_view->itemText(position);
    return texts;
}

void TestDragDrop::refusesDataWithoutFiles_data()
{
    QTest::addColumn<QMimeData *>("data");
    QTest::newRow("text") << textData();
    QTest::newRow("web address") << webData();
    // Each row's data is freed by dragAndDrop when that row runs.
    QTest::newRow("empty") << new QMimeData;
}

void TestDragDrop::refusesDataWithoutFiles()
{
    QFETCH(QMimeData *, data);
    // An entry placed first shows that a refused drop leaves existing entries alone, not just that
    // it adds nothing.
    m_view->append("kept");
    QVERIFY(!dragAndDrop(data));
    QCOMPARE(items(), QStringList { "kept" });
}

void TestDragDrop::filesAreListedExactlyAsDropped()
{
    TreeFixture tree;
    const QString book = tree.addFile("b.djvu");
    const QString text = tree.addFile("notes.txt");
    const QString hidden = tree.addFile("~lock.djvu");
    const QString missing = tree.path("gone.djvu");
    m_view->append(book);
    // Nothing is filtered for a dropped file: with book already listed, the four dropped paths,
    // including a duplicate, a text file, a ~ name and a missing file, give five entries.
    QVERIFY(dragAndDrop(fileData({ text, book, hidden, missing })));
    QCOMPARE(items(), (QStringList { book, text, book, hidden, missing }));
}

// A dropped folder is scanned as "Add All" scans it: its DjVu documents,
// .djvu and .djv in any letter case, and no file of another type.
void TestDragDrop::folderListsTheDocumentsOfItsTree()
{
    TreeFixture tree;
    tree.addFiles({ "top/a.djvu", "top/README", "top/~tmp.doc", "top/.cache", "top/sub/b.txt", "top/sub/deeper/c.PDF",
        "top/sub/deeper/e.DJV", "top/bad\tname/d.djvu" });
    QVERIFY(dragAndDrop(fileData({ tree.path("top") })));
    const QStringList listed = items();
    // Only a.djvu and e.DJV remain: README, ~tmp.doc, .cache, b.txt and c.PDF are other types, and
    // d.djvu in the folder whose name holds a tab is not listed either.
    QCOMPARE(sorted(listed), (QStringList { tree.path("top/a.djvu"), tree.path("top/sub/deeper/e.DJV") }));
    // The file in the top folder comes before the one two levels down.
    QCOMPARE(listed.last(), tree.path("top/sub/deeper/e.DJV"));
}

void TestDragDrop::twoFoldersEachListedOnce()
{
    TreeFixture tree;
    tree.addFiles({ "one/a.djvu", "one/inner/b.djvu", "two/c.djvu", "two/inner/d.djvu" });
    QVERIFY(dragAndDrop(fileData({ tree.path("two"), tree.path("one") })));
    // Folders are scanned in drop order, "two" before "one", and within each folder its own file
    // precedes the inner folder's.
    QCOMPARE(items(),
        (QStringList { tree.path("two/c.djvu"), tree.path("two/inner/d.djvu"), tree.path("one/a.djvu"),
            tree.path("one/inner/b.djvu") }));
}

void TestDragDrop::folderAndFileInDropOrder()
{
    TreeFixture tree;
    tree.addFiles({ "folder/a.djvu", "single.djvu" });
    QVERIFY(dragAndDrop(fileData({ tree.path("single.djvu"), tree.path("folder"), tree.path("single.djvu") })));
    // A file dropped twice is listed twice, placed before and after the folder's contents as
    // dropped.
    QCOMPARE(items(), (QStringList { tree.path("single.djvu"), tree.path("folder/a.djvu"), tree.path("single.djvu") }));
}

void TestDragDrop::dropIsAlwaysTakenAsACopy_data()
{
    QTest::addColumn<int>("proposed");
    QTest::newRow("move") << int(Qt::MoveAction);
    QTest::newRow("link") << int(Qt::LinkAction);
    QTest::newRow("copy") << int(Qt::CopyAction);
}

// A file manager deletes what it sent when the drop answers "moved"; the
// list only names the files, so every drop answers "copied".
void TestDragDrop::dropIsAlwaysTakenAsACopy()
{
    QFETCH(int, proposed);
    TreeFixture tree;
    const QString book = tree.addFile("b.djvu");
    const std::unique_ptr<QMimeData> data(fileData({ book }));
    const QPoint at(20, 20);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    QDragEnterEvent enter(at, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Each of the three events proposes the row's action, and the view must turn each into a copy.
    enter.setDropAction(Qt::DropAction(proposed));
    enter.setAccepted(false);
    QCoreApplication::sendEvent(m_view->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);

    QDragMoveEvent move(at, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::DropAction(proposed));
    move.setAccepted(false);
    QCoreApplication::sendEvent(m_view->viewport(), &move);
    QVERIFY(move.isAccepted());
    QCOMPARE(move.dropAction(), Qt::CopyAction);

    QDropEvent drop(QPointF(at), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::DropAction(proposed));
    drop.setAccepted(false);
    QCoreApplication::sendEvent(m_view->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(items(), QStringList { book });
    // The file is still on disk after the drop.
    QVERIFY(QFile::exists(book));
}

void TestDragDrop::pathsThatCannotBeDocumentsAreRefused()
{
#ifdef Q_OS_WIN
    QSKIP("no FIFOs here");
#else
    TreeFixture tree;
    tree.addFiles({ "folder/a.djvu" });
    const QString book = tree.addFile("b.djvu");
    // The name ends in .djvu, so only the kind of file, not its name, can keep it out.
    const QString pipe = tree.addFifo("pipe.djvu");
    const QString missing = tree.path("gone.djvu");
    // Dialogs are set so the view can show its message; clearing first leaves only this drop's
    // message to compare.
    m_view->setDialogs(&m_dialogs);
    m_dialogs.messages.clear();

    QVERIFY(dragAndDrop(fileData({ pipe, book, tree.path("folder"), missing })));

    // A folder is scanned as ever and a missing file listed as dropped.
    QCOMPARE(items(), (QStringList { book, tree.path("folder/a.djvu"), missing }));
    // The drag is still accepted; the pipe alone is left out and named in a single message while
    // the other paths are added.
    QCOMPARE(m_dialogs.messages, QStringList { "1 file was not added:\n" + pipe + ": it is not a regular file" });
#endif
}

QTEST_MAIN(TestDragDrop)
#include "test_dragdrop.moc"

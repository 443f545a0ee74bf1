/*
 * Runs the file list inside a real Form1 window, with scripted dialogs, a recording shell and a
 * settings file in a temporary application folder. init builds and shows a fresh window before
 * each test function. cleanup tears it down, then fails the test if any error report was
 * collected. The tests press PushButton4 to scan a browsed folder, drop a folder onto the list,
 * and press a row to get the drag pointer. Each test then reads the list back through items().
 */
#include "app/ui/form1.h"
#include "base/settings.h"
#include "input/ui/filelistview.h"
#include "support/form1controls.h"
#include "support/scripteddialogs.h"
#include "support/treefixture.h"

#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

// The file list inside the real window: the buttons and services the window
// hands to it.
class TestFileListViewWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addAllFillsTheListUnderTheHourglass();
    void addAllCancelledChangesNothing();
    void droppedFolderIsScanned();
    void dragPointerComesFromTheApplicationFolder();

private:
    QStringList items() const;

    // Recreated by init for each test function; the settings file, the Samples folder and the drag
    // icon are written into it.
    std::unique_ptr<QTemporaryDir> m_appFolder;
    std::unique_ptr<SettingsStore> m_settings;
    ScriptedDialogs m_dialogs;
    RecordingShell m_shell;
    std::unique_ptr<Form1> m_form;
    // Optional so it can be emplaced once the form exists and reset before the form is destroyed.
    std::optional<Form1Controls> m_ui;
};

void TestFileListViewWindow::init()
{
    m_appFolder = std::make_unique<QTemporaryDir>();
    QDir(m_appFolder->path()).mkdir(QStringLiteral("Samples"));
    m_settings = std::make_unique<SettingsStore>(m_appFolder->filePath(QStringLiteral("settings.ini")));
    // The test object lives across all test functions, so queued answers and recorded calls left
    // by one test are cleared here.
    m_dialogs = {};
    const QString desktop = m_appFolder->path() + QStringLiteral("/Desktop/");
    m_form = std::make_unique<Form1>(Form1Services {
        m_dialogs, m_shell, *m_settings, m_appFolder->path(), [] { return 1; }, [desktop] { return desktop; } });
    m_form->Form_Load();
    m_ui.emplace(*m_form);
    m_form->show();
    // Setup fails if the window is never shown on screen, since the tests send mouse and drop
    // events to it.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestFileListViewWindow::cleanup()
{
    // The controls wrapper goes first, since it was made from the form.
    m_ui.reset();
    m_form.reset();
    // Any error the window reported through the scripted dialogs fails the test, with the reports
    // joined one per line as the message.
    QVERIFY2(m_dialogs.errorReports.isEmpty(), qPrintable(m_dialogs.errorReports.join('\n')));
}

QStringList TestFileListViewWindow::items() const
{
    QStringList texts;
    // Positions are 1-based: itemText(1) is the first row, so the loop runs up to and including
    // count().
    for (int position = 1; position <= m_ui->ListView1->count(); ++position)
        texts << m_ui->ListView1->itemText(position);
    return texts;
}

void TestFileListViewWindow::addAllFillsTheListUnderTheHourglass()
{
    TreeFixture tree;
    tree.addFiles({ "a.djvu", "sub/B.DJVU", "sub/notes.txt" });
    // The browse dialog will answer with the fixture's root folder.
    m_dialogs.browseAnswers.enqueue(tree.root());
    std::optional<Pointer> pointerDuringScan;
    // A zero-delay timer fires only when the event loop runs, which happens inside the click's
    // handling, so it records the pointer during the scan. If it never fires, the optional stays
    // empty and the next check fails.
    QTimer::singleShot(0, m_form.get(), [&] { pointerDuringScan = m_form->pointer(); });
    m_ui->PushButton4->click();
    QCOMPARE(pointerDuringScan, std::optional<Pointer>(Pointer::Hourglass));
    QCOMPARE(m_form->pointer(), Pointer::Default);
    // Only the two DjVu names are listed, from the root and from sub, while notes.txt is skipped;
    // the upper-case B.DJVU shows the extension check ignores case.
    QCOMPARE(items(), (QStringList { tree.path("a.djvu"), tree.path("sub/B.DJVU") }));
    // The scanned folder becomes the stored last folder.
    QCOMPARE(m_settings->read(Settings::LastFolder.key()), tree.root());
}

void TestFileListViewWindow::addAllCancelledChangesNothing()
{
    m_settings->write(Settings::LastFolder.key(), QStringLiteral("/books"));
    // Nothing is queued for the browse dialog, and the checks expect what a cancel gives: the
    // browse began at the stored folder, the list stays empty and the stored folder is unchanged.
    m_ui->PushButton4->click();
    QCOMPARE(m_dialogs.browseStartFolders, QStringList { "/books" });
    QCOMPARE(m_ui->ListView1->count(), 0);
    QCOMPARE(m_settings->read(Settings::LastFolder.key()), QStringLiteral("/books"));
}

void TestFileListViewWindow::droppedFolderIsScanned()
{
    TreeFixture tree;
    tree.addFiles({ "folder/a.djvu", "folder/inner/b.txt", "folder/inner/c.DjV" });
    QMimeData data;
    // The drop carries a folder, not files, as a local-file URL.
    data.setUrls({ QUrl::fromLocalFile(tree.path("folder")) });
    QWidget *viewport = m_ui->ListView1->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    // The drop is sent only after the view accepted the enter event, as a real drag would require.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    // The folder is scanned recursively: c.DjV in the inner folder is listed, b.txt is not.
    QCOMPARE(items(), (QStringList { tree.path("folder/a.djvu"), tree.path("folder/inner/c.DjV") }));
}

void TestFileListViewWindow::dragPointerComesFromTheApplicationFolder()
{
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // An icon named drag.ico in the application folder supplies the drag pointer.
    QVERIFY(icon.save(m_appFolder->filePath(QStringLiteral("drag.ico")), "ico"));
    m_ui->ListView1->append(QStringLiteral("A"));
    const QPoint row = m_ui->ListView1->visualItemRect(m_ui->ListView1->topLevelItem(0)).center();
    QTest::mousePress(m_ui->ListView1->viewport(), Qt::LeftButton, {}, row);
    // Pressing a row sets a bitmap pointer made from that icon; releasing brings back the arrow.
    QCOMPARE(m_ui->ListView1->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(m_ui->ListView1->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(m_ui->ListView1->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestFileListViewWindow)
#include "test_filelistview_window.moc"

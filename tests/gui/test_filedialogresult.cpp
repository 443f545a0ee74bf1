/*
 * Checks that a list of chosen files turns into the classic file-dialog answer string. It then
 * feeds that string to AddDjVuFiles and expects the same files, in the same order, in a
 * MemoryFileList. ScriptedDialogs hands over the queued answer in place of a real dialog, so the
 * round trip needs no user. A second test opens a Qt file dialog on a temporary folder with
 * DocumentDialogFilter and reads the names its list view shows.
 */
#include "base/errorreport.h"
#include "input/addfilescommand.h"
#include "input/documentnames.h"
#include "platform/ui/widgetdialogs.h"
#include "support/memoryfilelist.h"
#include "support/scripteddialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

// The file dialog's choice in the classic answer form, and back through
// "Add DjVu File(s)" to the very files that were chosen.
class FileDialogResultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choiceComesBackAsChosen_data();
    void choiceComesBackAsChosen();
    void filterShowsEveryDocumentName();
};

void FileDialogResultTest::choiceComesBackAsChosen_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("answer");
    // The classic form separates its parts with NUL characters: the folder comes first, then each
    // name.
    const QChar nul(u'\0');
    // Expected answers use the platform's separators, so the rows hold on Windows as well as on
    // Unix-like systems.
    const auto native = [](const char *path) { return QDir::toNativeSeparators(QString::fromUtf8(path)); };
    // An empty choice gives an empty answer, and adding from it must leave the list empty.
    QTest::newRow("nothing") << QStringList() << QString();
    // A single file comes back as its full path, with no NUL at all.
    QTest::newRow("one file") << QStringList { "/books/a.djvu" } << native("/books/a.djvu");
    // Files of one folder give the folder, then each bare name in the order chosen; b comes before
    // a here, so the names are not sorted.
    QTest::newRow("one folder keeps the classic form")
        << QStringList { "/books/b.djvu", "/books/a.djvu" } << native("/books") + nul + "b.djvu" + nul + "a.djvu";
    // The root is written as the bare separator, so no doubled separator appears before the names.
    QTest::newRow("files of the root") << QStringList { "/a.djvu", "/b.djvu" }
                                       << native("/") + nul + "a.djvu" + nul + "b.djvu";
    // Files in more than one folder give an empty folder part, so the answer starts with a NUL,
    // and every entry is a full path in chosen order.
    QTest::newRow("several folders") << QStringList { "/books/a.djvu", "/scans/old/b.djvu", "/books/c.djvu" }
                                     << QString() + nul + native("/books/a.djvu") + nul + native("/scans/old/b.djvu")
            + nul + native("/books/c.djvu");
    // A folder and its subfolder still count as two folders, so the full-path form is used rather
    // than a folder plus names such as more/b.djvu.
    QTest::newRow("a folder and one below it") << QStringList { "/books/a.djvu",
        "/books/more/b.djvu" } << QString() + nul + native("/books/a.djvu") + nul + native("/books/more/b.djvu");
}

void FileDialogResultTest::choiceComesBackAsChosen()
{
    QFETCH(QStringList, chosen);
    QFETCH(QString, answer);
    QCOMPARE(WidgetDialogs::commonDialogResult(chosen), answer);

    ScriptedDialogs dialogs;
    ErrorReporter reporter(dialogs, {});
    MemoryFileList list;
    // The answer is queued for the next open-files dialog, so AddDjVuFiles reads it instead of
    // showing a dialog.
    dialogs.openFilesAnswers.enqueue(answer);
    AddDjVuFiles(list, dialogs, reporter);
    // The list must hold the chosen paths in native form and original order, so the answer string
    // loses no file and gains none.
    QStringList expected;
    for (const QString &path : chosen)
        expected << QDir::toNativeSeparators(path);
    QCOMPARE(list.items, expected);
}

// The dialog of "Add DjVu File(s)" offers the names every folder scan takes:
// .djvu and .djv in any letter case, and nothing else.
void FileDialogResultTest::filterShowsEveryDocumentName()
{
    QTemporaryDir dir;
    // Besides three names that differ only in letter case, the set has near misses: another
    // extension, a double extension and an extension that starts the same.
    for (const char *name : { "a.djvu", "B.DJV", "C.DjVu", "d.pdf", "e.djvu.bak", "f.djvx" }) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog(nullptr, QStringLiteral("Add"), dir.path(), DocumentDialogFilter);
    // Qt's own widget dialog is used so its item view can be found and read; a native dialog has
    // no such child widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    const auto shown = [&] {
        QStringList names;
        // If no view has that object name, view is null, the loop adds nothing and the comparison
        // fails.
        const QAbstractItemView *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
        for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        // Sorting without regard to case makes the check independent of the order the model lists
        // files in.
        names.sort(Qt::CaseInsensitive);
        return names;
    };
    // QTRY_COMPARE retries while the event loop runs, since the dialog's model fills the folder
    // listing asynchronously.
    QTRY_COMPARE(shown(), QStringList({ "a.djvu", "B.DJV", "C.DjVu" }));
}

QTEST_MAIN(FileDialogResultTest)
#include "test_filedialogresult.moc"

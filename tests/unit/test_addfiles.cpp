/*
 * Tests how AddDjVuFiles turns a scripted open-files answer into list items. An empty answer adds
 * nothing, and a single path is kept exactly as given. A NUL-separated answer is read as a folder
 * followed by names, or as full paths when the folder part is empty, and the new items are
 * appended after what the list already holds. The tests also check that the too-many answer leaves
 * the list alone with a single message. On a real TreeFixture tree, folders and FIFOs are refused
 * with a counted message while missing files are still listed.
 */
#include "base/errorreport.h"
#include "input/addfilescommand.h"
#include "support/memoryfilelist.h"
#include "support/scripteddialogs.h"
#include "support/treefixture.h"

#include <QFileInfo>
#include <QTest>

class AddFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogAnswerBecomesItems_data();
    void dialogAnswerBecomesItems();
    void tooLargeSelectionAddsNothing();
    void pathsThatCannotBeDocumentsAreRefused();
};

void AddFilesTest::dialogAnswerBecomesItems_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("added");
    const QChar nul(u'\0');
    QTest::newRow("cancel") << QString() << QStringList();
    QTest::newRow("one file kept exactly as returned")
        << QStringLiteral("/books//scan.djvu") << QStringList { QStringLiteral("/books//scan.djvu") };
    // The first NUL-separated part is the folder, and the names are joined to it in the order the
    // dialog gave them.
    QTest::newRow("several in the dialog's order") << QStringLiteral("/books") + nul + "b.djvu" + nul
            + "a.djvu" << QStringList { QStringLiteral("/books/b.djvu"), QStringLiteral("/books/a.djvu") };
    // The root folder "/" is joined without a second separator; in the next row the empty first
    // part makes each name a full path.
    QTest::newRow("several in the root get one separator") << QStringLiteral("/") + nul + "a.djvu" + nul
            + "b.djvu" << QStringList { QStringLiteral("/a.djvu"), QStringLiteral("/b.djvu") };
    // A dialog's recent files or search results come from several folders.
    QTest::newRow("several folders as full paths")
        << QString() + nul + "/books/b.djvu" + nul + "/old scans/c.djvu" + nul + "/books/a.djvu"
        << QStringList { QStringLiteral("/books/b.djvu"), QStringLiteral("/old scans/c.djvu"),
               QStringLiteral("/books/a.djvu") };
}

void AddFilesTest::dialogAnswerBecomesItems()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, added);
    ScriptedDialogs dialogs;
    ErrorReporter reporter(dialogs, {});
    MemoryFileList list;
    list.items = { QStringLiteral("/books/b.djvu") };
    dialogs.openFilesAnswers.enqueue(answer);

    AddDjVuFiles(list, dialogs, reporter);
    // The existing item stays first and the new ones follow; the dialog-order row adds
    // /books/b.djvu a second time, so duplicates are kept.
    QCOMPARE(list.items, QStringList { QStringLiteral("/books/b.djvu") } + added);
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(dialogs.errorReports.isEmpty());
}

void AddFilesTest::tooLargeSelectionAddsNothing()
{
    ScriptedDialogs dialogs;
    ErrorReporter reporter(dialogs, {});
    MemoryFileList list;
    list.items = { QStringLiteral("/kept.djvu") };
    // Taken as a selection too large to add, going by the message checked below; the list keeps
    // its single item.
    dialogs.openFilesAnswers.enqueue(QStringLiteral("!too-many"));

    AddDjVuFiles(list, dialogs, reporter);
    QCOMPARE(list.items, QStringList { QStringLiteral("/kept.djvu") });
    QCOMPARE(dialogs.messages,
        QStringList { QStringLiteral("You've selected too many files to add.\r\r"
                                     "Please try adding via the \"Add All\" button.") });
    QVERIFY(dialogs.errorReports.isEmpty());
}

// Such a path exists but can never be read as a document: it is named with
// the reason and left out, and nothing opens it (a FIFO would block).
void AddFilesTest::pathsThatCannotBeDocumentsAreRefused()
{
    TreeFixture tree;
    const QString book = tree.addFile("b.djvu");
    const QString folder = tree.addFolder("folder.djvu");
    const QString missing = tree.path("missing.djvu");
    QStringList chosen { book, folder, missing };
#ifndef Q_OS_WIN
    const QString pipe = tree.addFifo("pipe.djvu");
    // Inserted at index 1 so the refusal message names the pipe before the folder, in the order
    // they were chosen.
    chosen.insert(1, pipe);
#endif
    ScriptedDialogs dialogs;
    ErrorReporter reporter(dialogs, {});
    MemoryFileList list;
    QStringList names;
    for (const QString &path : chosen)
        names << QFileInfo(path).fileName();
    // The folder-then-names form, with the tree's root as the folder.
    dialogs.openFilesAnswers.enqueue(tree.root() + QChar(u'\0') + names.join(QChar(u'\0')));

    AddDjVuFiles(list, dialogs, reporter);

    // A missing file is listed as ever: the run names it when it comes to it.
    QCOMPARE(list.items, (QStringList { book, missing }));
#ifndef Q_OS_WIN
    QCOMPARE(dialogs.messages,
        QStringList { "2 files were not added:\n" + pipe + ": it is not a regular file\n" + folder
            + ": it is a folder, not a document" });
#else
    QCOMPARE(dialogs.messages, QStringList { "1 file was not added:\n" + folder + ": it is a folder, not a document" });
#endif

    // A single choice is refused the same way.
    dialogs.messages.clear();
    dialogs.openFilesAnswers.enqueue(folder);
    AddDjVuFiles(list, dialogs, reporter);
    // Still the two items from before: the refused folder was not appended.
    QCOMPARE(list.items.size(), 2);
    QCOMPARE(dialogs.messages, QStringList { "1 file was not added:\n" + folder + ": it is a folder, not a document" });
    QVERIFY(dialogs.errorReports.isEmpty());
}

QTEST_GUILESS_MAIN(AddFilesTest)
#include "test_addfiles.moc"

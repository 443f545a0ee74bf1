/*
 * Tests the folder scan that turns a chosen folder into a list of DjVu documents. AddAllRun
 * bundles a settings store, scripted dialogs, an ErrorReporter, a RecordingPointer and a
 * MemoryFileList. Its run(answer) queues the browse answer and calls AddAllDjVuFiles; an empty
 * answer leaves everything as it was. Other cases call the parts directly: GetSubDirectories2016
 * for the level-by-level folder list, and the dropped-path, startup-document, batch and
 * AppendFolderDocuments routes, all checked to take the same files. TreeFixture builds real trees
 * with links, FIFOs, odd names and permission bits, and cases skip where the platform or
 * privileges cannot build them.
 */
#include "app/startupdocuments.h"
#include "base/errorreport.h"
#include "base/settings.h"
#include "base/windowpointer.h"
#include "batch/batchoptions.h"
#include "batch/documentlist.h"
#include "input/addallcommand.h"
#include "input/browseforfolder.h"
#include "input/droppedpaths.h"
#include "input/folderfiles.h"
#include "input/getsubdirectories.h"
#include "support/djvufixtures.h"
#include "support/memoryfilelist.h"
#include "support/requiredtools.h"
#include "support/scripteddialogs.h"
#include "support/treefixture.h"
#include "support/treeunprivileged.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Records every pointer change and lets a test look at the world when the
// hourglass goes up.
class RecordingPointer : public WindowPointer {
public:
    // Each pointer passed to setPointer, in order, repeats included.
    QList<Pointer> changes;
    // Runs synchronously inside setPointer, so a test sees the state at the moment the scan
    // begins.
    std::function<void()> onHourglass;

    Pointer pointer() const override { return m_pointer; }
    void setPointer(Pointer pointer) override
    {
        m_pointer = pointer;
        changes << pointer;
        if (pointer == Pointer::Hourglass && onHourglass)
            onHourglass();
    }

private:
    Pointer m_pointer = Pointer::Default;
};

// One Add All command with scripted answers, run against a real tree.
struct AddAllRun {
    QTemporaryDir settingsDir;
    // Members are built in declaration order: settingsDir exists before the store takes its path,
    // and dialogs exists before the reporter takes it. Reordering them would hand over objects not
    // yet constructed.
    SettingsStore settings { settingsDir.filePath("settings.ini") };
    ScriptedDialogs dialogs;
    ErrorReporter reporter { dialogs, QStringLiteral("support@example.org") };
    RecordingPointer pointer;
    MemoryFileList list;

    void run(const QString &answer)
    {
        // The answer must be queued before the call, because AddAllDjVuFiles takes the folder from
        // the browse dialog.
        dialogs.browseAnswers.enqueue(answer);
        AddAllDjVuFiles(list, dialogs, settings, pointer, reporter);
    }
};

QString sep()
{
    return QString(QDir::separator());
}

// Counts separators after the root prefix. With root "/t", "/t/A/deep/d1.djvu" leaves
// "/A/deep/d1.djvu", giving 3, and the folder "/t/A/" gives 2.
int depthBelow(const QString &root, const QString &path)
{
    return path.mid(root.size()).count(QDir::separator());
}
} // namespace

class TestScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cancelChangesNothing();
    void lastFolderWrittenBeforeScanEvenWhenNothingFound();
    void hourglassForTheScanAndYields();
    void listsBreadthFirst();
    void extensionMatchIgnoresCase();
    void everyWayInTakesTheSameDocuments_data();
    void everyWayInTakesTheSameDocuments();
    void indirectDocumentListedOnceByItsIndex_data();
    void indirectDocumentListedOnceByItsIndex();
    void skipsTemporaryAndWritableHiddenFiles();
    void skipsUnsafeFolderNamesWithTheirSubtrees();
    void skipsHiddenSystemFolders();
    void linkLoopsEndAtOnce_data();
    void linkLoopsEndAtOnce();
    void linkedFolderListedOnce();
    void deepPathsAreNotEntered();
    void entriesThatCannotBeTakenAreListedForTheRunToName();
    void oneLevelWithoutRecursion();
    void doubledSeparatorOfRootIsCollapsed();
    void scanningTwiceListsTwice();
    void browseTextsEndAtNul();
};

void TestScan::cancelChangesNothing()
{
    TreeFixture tree;
    tree.addFile("a.djvu");
    AddAllRun add;
    // A stored last folder lets the test check both that cancelling keeps it and that the browse
    // dialog starts there.
    add.settings.write(Settings::LastFolder.key(), "/earlier");
    add.list.items << "kept";
    add.run(QString());
    QCOMPARE(add.list.items, QStringList { "kept" });
    QCOMPARE(add.settings.read(Settings::LastFolder.key()), QStringLiteral("/earlier"));
    QCOMPARE(add.dialogs.browseStartFolders, QStringList { "/earlier" });
    // Cancelling never shows the hourglass, and no error is reported.
    QVERIFY(add.pointer.changes.isEmpty());
    QVERIFY(add.dialogs.errorReports.isEmpty());
}

void TestScan::lastFolderWrittenBeforeScanEvenWhenNothingFound()
{
    TreeFixture tree;
    tree.addFile("notes.txt");
    AddAllRun add;
    QString storedAtHourglass;
    // Reads the stored folder at the moment the hourglass goes up, showing it is written before
    // the scan begins.
    add.pointer.onHourglass = [&] { storedAtHourglass = add.settings.read(Settings::LastFolder.key()); };
    add.run(tree.root());
    QVERIFY(add.list.items.isEmpty());
    QCOMPARE(storedAtHourglass, tree.root());
    QCOMPARE(add.settings.read(Settings::LastFolder.key()), tree.root());

    // The next browse opens where the last one ended, also for a new store
    // reading the same file.
    SettingsStore reopened(add.settingsDir.filePath("settings.ini"));
    QCOMPARE(reopened.read(Settings::LastFolder.key()), tree.root());
    add.run(QString());
    QCOMPARE(add.dialogs.browseStartFolders.last(), tree.root());
}

void TestScan::hourglassForTheScanAndYields()
{
    TreeFixture tree;
    tree.addFiles({ "a.djvu", "sub/b.djvu" });
    AddAllRun add;
    bool ranDuringScan = false;
    // A zero-delay timer queued inside setPointer fires only when the scan yields to the event
    // loop. The flag is set only if isBusy() is true at that moment.
    add.pointer.onHourglass = [&] { QTimer::singleShot(0, [&] { ranDuringScan = add.pointer.isBusy(); }); };
    add.run(tree.root());
    // Exactly one hourglass and one return to the default pointer.
    QCOMPARE(add.pointer.changes, (QList<Pointer> { Pointer::Hourglass, Pointer::Default }));
    QVERIFY2(ranDuringScan, "the scan never let the event loop run");
    QCOMPARE(add.list.items.size(), 2);
}

void TestScan::listsBreadthFirst()
{
    TreeFixture tree;
    tree.addFiles({ "top.djvu", "A/a.djvu", "A/deep/d1.djvu", "A/deep/deeper/d2.djvu", "B/b.djvu", "B/inner/i.djvu",
        "C/c.djvu" });
    AddAllRun add;
    add.run(tree.root());
    const QStringList &items = add.list.items;
    QCOMPARE(items.size(), 7);
    QCOMPARE(items.first(), tree.path("top.djvu"));
    // Order is checked only by depth, since the order within a level is the file system's choice.
    // The exact paths are compared after sorting.
    for (qsizetype i = 1; i < items.size(); ++i)
        QVERIFY2(
            depthBelow(tree.root(), items[i - 1]) <= depthBelow(tree.root(), items[i]), qPrintable(items.join(' ')));
    QStringList expected { tree.path("top.djvu"), tree.path("A/a.djvu"), tree.path("A/deep/d1.djvu"),
        tree.path("A/deep/deeper/d2.djvu"), tree.path("B/b.djvu"), tree.path("B/inner/i.djvu"), tree.path("C/c.djvu") };
    QStringList sortedItems = items;
    sortedItems.sort();
    expected.sort();
    QCOMPARE(sortedItems, expected);

    // The folder list itself: the chosen folder, then each level.
    QStringList folders { tree.root() + sep() };
    // Passing true walks every level. The 7 folders are the root, A, B, C, A/deep, B/inner and
    // A/deep/deeper.
    GetSubDirectories2016(folders, true, add.reporter);
    QCOMPARE(folders.size(), 7);
    QCOMPARE(folders.first(), tree.root() + sep());
    for (qsizetype i = 1; i < folders.size(); ++i)
        QVERIFY(depthBelow(tree.root(), folders[i - 1]) <= depthBelow(tree.root(), folders[i]));
    QVERIFY(folders.contains(tree.path("A/deep/deeper") + sep()));
}

void TestScan::extensionMatchIgnoresCase()
{
    TreeFixture tree;
    tree.addFiles({ "BOOK.DJVU", "Sub/Mixed.DjVu", "other.djv", "also.djvu.bak" });
    AddAllRun add;
    add.run(tree.root());
    QStringList items = add.list.items;
    items.sort();
    // ".djv" counts too. "also.djvu.bak" does not, since only the last extension is matched.
    QCOMPARE(items, (QStringList { tree.path("BOOK.DJVU"), tree.path("Sub/Mixed.DjVu"), tree.path("other.djv") }));
}

void TestScan::everyWayInTakesTheSameDocuments_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way :
        { "Add All", "a dropped folder", "quarvel FOLDER", "quarvel --list FOLDER", "quarvel-convert FOLDER" })
        QTest::newRow(way) << QString::fromLatin1(way);
}

// One rule for a folder, whichever way it comes in: names ending in .djvu
// or .djv, any letter case, in the folder and all folders below it.
void TestScan::everyWayInTakesTheSameDocuments()
{
    QFETCH(QString, way);
    TreeFixture tree;
    tree.addFiles({ "a.djvu", "B.DJVU", "c.djv", "D.DjV", "sub/e.Djvu", "sub/f.djvx", "g.djvu.bak", "h.pdf", "i",
        "sub/deeper/j.DJV" });
    QStringList taken;
    AddAllRun add;
    const QStringList command { QStringLiteral("quarvel"), tree.root() };
    if (way == QLatin1String("Add All")) {
        add.run(tree.root());
        taken = add.list.items;
    } else if (way == QLatin1String("a dropped folder")) {
        AppendDroppedPaths(add.list, { tree.root() }, add.reporter);
        taken = add.list.items;
    } else if (way == QLatin1String("quarvel FOLDER")) {
        AddStartupDocuments(add.list, command, add.reporter);
        taken = add.list.items;
    } else if (way == QLatin1String("quarvel --list FOLDER")) {
        taken = ListedStartupDocuments(
            { QStringLiteral("quarvel"), QStringLiteral("--list"), tree.root() }, add.reporter);
    } else {
        BatchOptions options;
        options.inputs = { tree.root() };
        // collectDocuments returns its documents instead of filling the list.
        taken = collectDocuments(options, add.reporter).documents;
    }
    taken.sort();
    // Left out: the .djvx, .bak and .pdf files and the extensionless "i".
    QCOMPARE(taken,
        (QStringList { tree.path("B.DJVU"), tree.path("D.DjV"), tree.path("a.djvu"), tree.path("c.djv"),
            tree.path("sub/deeper/j.DJV"), tree.path("sub/e.Djvu") }));
}

void TestScan::indirectDocumentListedOnceByItsIndex_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Add All") << "Add All";
    QTest::newRow("a dropped folder") << "a dropped folder";
    QTest::newRow("the command line") << "quarvel FOLDER";
}

// A multi-file document is one book: its index is listed, the page files it
// names are not, whichever way the folder comes in;
// the bundled document beside it and a page file away from its index are
// documents of their own.
void TestScan::indirectDocumentListedOnceByItsIndex()
{
    QFETCH(QString, way);
    // Real multi-file documents need DjVuLibre's tools to build, so the case skips without them.
    QUARVEL_SKIP_WITHOUT_TOOL(DjVuFixtures::djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    TreeFixture tree;
    // A 3-page indirect document whose index, per the expected list, is novel/index.djvu. An empty
    // return means it could not be built.
    const QString novel = DjVuFixtures::makeIndirectDjVu(tree.root(), 3, QStringLiteral("novel"));
    QVERIFY(!novel.isEmpty());
    // A bundled one-page document placed among the page files of the novel.
    QVERIFY(!DjVuFixtures::makeBitonalDjVu(tree.path("novel"), 1, QStringLiteral("atlas")).isEmpty());
    const QStringList pageFiles = QDir(tree.path("novel")).entryList({ QStringLiteral("page*.djvu") }, QDir::Files);
    QCOMPARE(pageFiles.size(), 3);
    tree.addFolder("loose");
    // A copy of a page file in a folder with no index, which must be listed as a document of its
    // own.
    const QString loosePage = tree.path("loose") + sep() + pageFiles.first();
    QVERIFY(QFile::copy(tree.path("novel") + sep() + pageFiles.first(), loosePage));

    AddAllRun add;
    if (way == QLatin1String("Add All"))
        add.run(tree.root());
    else if (way == QLatin1String("a dropped folder"))
        AppendDroppedPaths(add.list, { tree.root() }, add.reporter);
    else
        AddStartupDocuments(add.list, { QStringLiteral("quarvel"), tree.root() }, add.reporter);

    QStringList items = add.list.items;
    items.sort();
    // The three page files inside novel are absent.
    QCOMPARE(items, (QStringList { loosePage, tree.path("novel/atlas.djvu"), tree.path("novel/index.djvu") }));
}

void TestScan::skipsTemporaryAndWritableHiddenFiles()
{
#ifdef Q_OS_WIN
    QSKIP("builds its hidden files the POSIX way");
#else
    // TreeUnprivileged drops privileges so that permission bits hold even under root. The tree
    // therefore has to live where an unprivileged user can reach it.
    const QString reachable = TreeUnprivileged::reachableFolder();
    if (reachable.isEmpty())
        QSKIP("no temporary folder here lets an unprivileged user in");
    TreeFixture tree(reachable);
    tree.addFiles({ "plain.djvu", "~lock.djvu", "sub/~tmp.djvu", ".writable.djvu", ".readonly.djvu", "sub/keep.djvu" });
    tree.setMode(".readonly.djvu", 0444);
    tree.setMode(".writable.djvu", 0666);
    tree.addLink(".link.djvu", tree.path("plain.djvu"));
    tree.addFolder("folder.djvu");
    tree.addFifo("pipe.djvu");
    tree.addLink("device.djvu", "/dev/zero");
    tree.addLink("dangling.djvu", tree.path("gone.djvu"));
    tree.openToOthers();
    AddAllRun add;
    const TreeUnprivileged unprivileged; // root may write to the read-only file
    if (!unprivileged.isEffective())
        QSKIP("permission bits cannot be made to hold");
    add.run(tree.root());
    QStringList items = add.list.items;
    items.sort();
    // The FIFO, the device and the dangling link are listed too: the run
    // names them with their reasons instead of the scan passing over them.
    QCOMPARE(items,
        (QStringList { tree.path(".link.djvu"), tree.path(".readonly.djvu"), tree.path("dangling.djvu"),
            tree.path("device.djvu"), tree.path("pipe.djvu"), tree.path("plain.djvu"), tree.path("sub/keep.djvu") }));
#endif
}

void TestScan::skipsUnsafeFolderNamesWithTheirSubtrees()
{
#ifdef Q_OS_WIN
    QSKIP("control characters and undecodable names cannot be created here");
#else
    TreeFixture tree;
    // A tab, a '?' or DEL in a folder name drops that folder with everything below it. The folder
    // under ok whose name holds escaped bytes still decodes and is kept.
    tree.addFiles({ "ok/a.djvu", "tab\there/b.djvu", "what?/c.djvu", QString("del") + QChar(127) + "/d.djvu",
        "tab\there/below/e.djvu", "ok/fine\xc3\xa9/f.djvu" });
    // A folder and a file whose names are not valid in the file system's
    // encoding: neither can be reached through its decoded name.
    const QByteArray badFolder = QFile::encodeName(tree.root()) + "/bad\xff";
    QVERIFY(mkdir(badFolder.constData(), 0700) == 0);
    const QByteArray badFile = badFolder + "/g.djvu";
    const QByteArray badName = QFile::encodeName(tree.path("ok")) + "/h\xfe.djvu";
    // creat returns -1 on failure, and close(-1) fails, so one check covers both calls.
    QVERIFY(::close(::creat(badFile.constData(), 0600)) == 0);
    QVERIFY(::close(::creat(badName.constData(), 0600)) == 0);
    AddAllRun add;
    add.run(tree.root());
    // The temporary folder cannot remove what it cannot name either.
    ::unlink(badFile.constData());
    ::unlink(badName.constData());
    ::rmdir(badFolder.constData());
    QStringList items = add.list.items;
    items.sort();
    QCOMPARE(items, (QStringList { tree.path("ok/a.djvu"), tree.path("ok/fine\xc3\xa9/f.djvu") }));
    // Skipping these names reports no error.
    QVERIFY(add.dialogs.errorReports.isEmpty());
#endif
}

void TestScan::skipsHiddenSystemFolders()
{
#ifndef Q_OS_WIN
    QSKIP("no folder carries the system attribute on POSIX");
#else
    TreeFixture tree;
    tree.addFiles({ "visible/a.djvu", "hidden/b.djvu", "hidden/below/c.djvu" });
    // The folder carries both the hidden and system attributes, and the scan drops it with its
    // subtree.
    SetAttr(tree.path("hidden"), FileAttribute::Hidden | FileAttribute::System);
    AddAllRun add;
    add.run(tree.root());
    QCOMPARE(add.list.items, QStringList { tree.path("visible/a.djvu") });
#endif
}

void TestScan::linkLoopsEndAtOnce_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::newRow("one link to the root") << QStringList { "sub/loop" };
    QTest::newRow("link to its own folder") << QStringList { "sub/self" };
    // Three ways back at every level: followed up to the path limit, these
    // alone would make the scan run for ever.
    QTest::newRow("branching links back") << QStringList { "l1", "l2", "sub/l3" };
}

void TestScan::linkLoopsEndAtOnce()
{
#ifdef Q_OS_WIN
    QSKIP("links need privileges on Windows");
#else
    QFETCH(QStringList, links);
    TreeFixture tree;
    tree.addFiles({ "top.djvu", "sub/a.djvu" });
    for (const QString &link : links)
        tree.addLink(link, link == QLatin1String("sub/self") ? tree.path("sub") : tree.root());
    AddAllRun add;
    QStringList folders { tree.root() + sep() };
    GetSubDirectories2016(folders, true, add.reporter);
    // A folder reached again through a link is not listed again, so only the root and sub remain.
    QCOMPARE(folders, (QStringList { tree.root() + sep(), tree.path("sub") + sep() }));
    add.run(tree.root());
    QCOMPARE(add.list.items, (QStringList { tree.path("top.djvu"), tree.path("sub/a.djvu") }));
#endif
}

void TestScan::linkedFolderListedOnce()
{
#ifdef Q_OS_WIN
    QSKIP("links need privileges on Windows");
#else
    TreeFixture tree;
    tree.addFiles({ "books/deep/x.djvu" });
    tree.addLink("shortcut", tree.path("books"));
    tree.addLink("elsewhere", tree.path("books/deep"));
    AddAllRun add;
    add.run(tree.root());
    // x.djvu is reachable directly, through "shortcut" and through "elsewhere", yet it is listed
    // once.
    QCOMPARE(add.list.items.size(), 1);
    QVERIFY(add.list.items.first().endsWith("x.djvu"));
#endif
}

// What the scan meets but cannot take joins the list anyway, so that the
// run names each with its reason: a folder that cannot be opened (at the
// end, in place of its files), and *.djvu entries that cannot be read or are
// no regular files, also in a folder that can be listed but not entered.
void TestScan::entriesThatCannotBeTakenAreListedForTheRunToName()
{
#ifdef Q_OS_WIN
    QSKIP("permission bits are POSIX only");
#else
    const QString reachable = TreeUnprivileged::reachableFolder();
    if (reachable.isEmpty())
        QSKIP("no temporary folder here lets an unprivileged user in");
    TreeFixture tree(reachable);
    tree.addFiles({ "a.djvu", "locked/b.djvu", "locked/inner/c.djvu", "open/d.djvu", "unreadable.djvu",
        "listable/e.djvu", "notes.txt" });
    tree.addFifo("fifo.djvu");
    tree.addLink("device.djvu", "/dev/null");
    // Mode 0000 makes locked unopenable. unreadable.djvu and notes.txt are write-only, but only
    // the .djvu one is listed. listable can be listed but, lacking execute, not entered.
    tree.setMode("locked", 0000);
    tree.setMode("unreadable.djvu", 0200);
    tree.setMode("notes.txt", 0200);
    tree.setMode("listable", 0444);
    tree.openToOthers();
    AddAllRun add;
    const TreeUnprivileged unprivileged;
    if (!unprivileged.isEffective())
        QSKIP("permission bits cannot be made to hold");
    QStringList folders { tree.root() + sep() };
    QStringList unopened;
    // The optional last argument collects the folders that could not be opened.
    GetSubDirectories2016(folders, true, add.reporter, &unopened);
    QCOMPARE(unopened, QStringList { tree.path("locked") + sep() });
    add.run(tree.root());
    QStringList listed = add.list.items;
    // Where a folder's entries come in the listing is the file system's choice.
    std::sort(listed.begin(), listed.end());
    QStringList expected { tree.path("a.djvu"), tree.path("device.djvu"), tree.path("fifo.djvu"),
        tree.path("listable/e.djvu"), tree.path("locked"), tree.path("open/d.djvu"), tree.path("unreadable.djvu") };
    std::sort(expected.begin(), expected.end());
    QCOMPARE(listed, expected);
    // The unopened folder comes after every file found.
    QCOMPARE(add.list.items.last(), tree.path("locked"));
    QVERIFY(add.dialogs.errorReports.isEmpty());
#endif
}

void TestScan::deepPathsAreNotEntered()
{
    // Folders nested until the path passes the limit: the folder that reaches
    // it is listed, but nothing below it.
    TreeFixture tree;
    QString relative;
    // Appends 10-character segments until the full path passes 300 characters.
    while (tree.path(relative).size() < 300)
        relative += QStringLiteral("abcdefghi/");
    tree.addFolder(relative);
    AddAllRun add;
    QStringList folders { tree.root() + sep() };
    GetSubDirectories2016(folders, true, add.reporter);
    const QString deepest = folders.last();
    // The deepest listed folder is 260 to 269 characters long and its parent is under 260, so
    // nothing below it was entered.
    QVERIFY2(deepest.size() >= 260 && deepest.size() < 270, qPrintable(deepest));
    QVERIFY(folders.at(folders.size() - 2).size() < 260);
}

void TestScan::oneLevelWithoutRecursion()
{
    TreeFixture tree;
    tree.addFolder("one/two");
    AddAllRun add;
    // Passing false adds only direct subfolders: one, but not one/two. The missing folder stays in
    // the list and adds nothing.
    QStringList folders { tree.root() + sep(), tree.path("missing") + sep() };
    GetSubDirectories2016(folders, false, add.reporter);
    QCOMPARE(folders, (QStringList { tree.root() + sep(), tree.path("missing") + sep(), tree.path("one") + sep() }));
}

void TestScan::doubledSeparatorOfRootIsCollapsed()
{
    // A root already ends with its separator, so its entry carries two.
    TreeFixture tree;
    tree.addFile("a.djvu");
    MemoryFileList list;
    // Two trailing separators still give one separator in the listed path.
    AppendFolderDocuments(list, { tree.root() + sep() + sep() });
    QCOMPARE(list.items, QStringList { tree.path("a.djvu") });
}

void TestScan::scanningTwiceListsTwice()
{
    TreeFixture tree;
    tree.addFile("a.djvu");
    AddAllRun add;
    add.run(tree.root());
    add.run(tree.root());
    // Nothing is deduplicated across runs: each scan appends its own copy.
    QCOMPARE(add.list.items, (QStringList { tree.path("a.djvu"), tree.path("a.djvu") }));
}

void TestScan::browseTextsEndAtNul()
{
    ScriptedDialogs dialogs;
    // The length 12 includes the NUL and "rest"; the answer is cut at the NUL. The start folder is
    // cut the same way from length 10 down to "/start".
    dialogs.browseAnswers.enqueue(QString::fromUtf16(u"/chosen\0rest", 12));
    QCOMPARE(
        BrowseForFolder(dialogs, BrowseFolderTitle, QString::fromUtf16(u"/start\0old", 10)), QStringLiteral("/chosen"));
    QCOMPARE(dialogs.browseStartFolders, QStringList { "/start" });
}

QTEST_GUILESS_MAIN(TestScan)
#include "test_scan.moc"

/*
 * Exercises the file and folder removal helpers of convert/cleanup.h on scratch trees built by
 * TreeFixture, then checks with readFileAttributes and QFileInfo what is left at each path. Each
 * test builds its own fixture, so no state passes between tests. The data-driven slots pair a
 * _data function that fills a "kind" column with a body that branches on that kind to build one
 * case. The checks look at both sides of a removal: what must go (plain, read-only and hidden
 * files, links, whole trees) and what must stay (link targets, neighbours, non-empty folders, the
 * contents of a failed call).
 */
#include "convert/cleanup.h"
#include "platform/fileattributes.h"
#include "platform/runtimeerror.h"
#include "support/treefixture.h"

#include <QFile>
#include <QtTest>

class TestCleanup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deleteFileQuietRemovesFilesAndLinks_data();
    void deleteFileQuietRemovesFilesAndLinks();
    void deleteFileQuietLeavesWhatItCannotDelete();
    void forceDeleteFileRaisesForMissingFile();
    void removeFolderTreeRemovesEverything();
    void removeFolderTreeRemovesLinksNotTargets();
    void removeFolderTreeLeavesNonFolders_data();
    void removeFolderTreeLeavesNonFolders();
    void removeFolderTreeRaisesOverflowForHugeFolder();
    void removeFolderQuietRemovesOnlyEmptyFolders();
};

// Five rows, one for each kind of entry DeleteFileQuiet must remove; the body turns each "kind"
// string into a different victim.
void TestCleanup::deleteFileQuietRemovesFilesAndLinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain file") << "file";
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("hidden file") << "hidden";
    QTest::newRow("link to a file") << "link";
    QTest::newRow("dangling link") << "dangling";
}

void TestCleanup::deleteFileQuietRemovesFilesAndLinks()
{
    QFETCH(QString, kind);
    TreeFixture tree;
    // Every row also creates this target with known contents, so the final check proves that
    // removing a link neither deleted nor emptied the file it points to.
    const QString target = tree.addFile(QStringLiteral("keep/target.txt"), "precious");
    QString victim;
    if (kind == QLatin1String("file")) {
        victim = tree.addFile(QStringLiteral("a.tif"));
    } else if (kind == QLatin1String("read-only")) {
        victim = tree.addFile(QStringLiteral("a.pdf"));
        // Mode 0444 leaves the file readable by all and writable by none; the check at the end
        // still requires the entry to be gone.
        tree.setMode(QStringLiteral("a.pdf"), 0444);
    } else if (kind == QLatin1String("hidden")) {
        victim = tree.addFile(QStringLiteral(".a.mobi"));
    } else if (kind == QLatin1String("link")) {
        victim = tree.addLink(QStringLiteral("a.mobi"), target);
    } else {
        // The link points at a path that is never created, so the victim is a dangling link and
        // not a file.
        victim = tree.addLink(QStringLiteral("a.mobi"), tree.path(QStringLiteral("nowhere")));
    }

    DeleteFileQuiet(victim);

    // readFileAttributes yields an optional-like value (has_value is used on it further down); an
    // empty result is taken to mean nothing is left at the path.
    QVERIFY(!readFileAttributes(victim));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("precious"));
}

// Three calls that cannot remove anything: a missing path, an empty string and a folder with a
// file in it. Each must return without throwing, and the folder's file must survive.
void TestCleanup::deleteFileQuietLeavesWhatItCannotDelete()
{
    TreeFixture tree;
    const QString folder = tree.addFolder(QStringLiteral("folder"));
    tree.addFile(QStringLiteral("folder/inside.txt"));

    DeleteFileQuiet(tree.path(QStringLiteral("missing.txt")));
    DeleteFileQuiet(QString());
    DeleteFileQuiet(folder);

    QVERIFY(QFileInfo::exists(tree.path(QStringLiteral("folder/inside.txt"))));
}

// Unlike DeleteFileQuiet, ForceDeleteFile must throw RuntimeError when the file does not exist.
void TestCleanup::forceDeleteFileRaisesForMissingFile()
{
    TreeFixture tree;
    QVERIFY_THROWS_EXCEPTION(RuntimeError, ForceDeleteFile(tree.path(QStringLiteral("missing"))));
}

void TestCleanup::removeFolderTreeRemovesEverything()
{
    TreeFixture tree;
    tree.addFiles({ QStringLiteral("calibre/ebook-convert.exe"), QStringLiteral("calibre/lib/a.so"),
        QStringLiteral("calibre/lib/deep/er/b.txt"), QStringLiteral("calibre/.hidden"),
        QStringLiteral("calibre/.config/c") });
    tree.addFolder(QStringLiteral("calibre/empty"));
    // Read-only files inside folders set to 0555 (no write bit), so their entries cannot be
    // unlinked while those modes stand; RemoveFolderTree must still remove the whole tree.
    tree.setMode(QStringLiteral("calibre/lib/a.so"), 0444);
    tree.setMode(QStringLiteral("calibre/lib/deep/er/b.txt"), 0400);
    tree.setMode(QStringLiteral("calibre/lib/deep/er"), 0555);
    tree.setMode(QStringLiteral("calibre/lib"), 0555);
    // A sibling of the removed folder, which proves the removal stays inside the path it is given.
    tree.addFile(QStringLiteral("beside.txt"));

    RemoveFolderTree(tree.path(QStringLiteral("calibre")));

    QVERIFY(!readFileAttributes(tree.path(QStringLiteral("calibre"))));
    QVERIFY(QFileInfo::exists(tree.path(QStringLiteral("beside.txt"))));
}

void TestCleanup::removeFolderTreeRemovesLinksNotTargets()
{
    TreeFixture tree;
    tree.addFiles({ QStringLiteral("outside/book.mobi"), QStringLiteral("outside/sub/notes.txt") });
    tree.addFile(QStringLiteral("work/calibre/a.txt"));
    // Links inside the tree to a folder, to a file and to a missing path: the links themselves
    // must go, while everything under "outside" stays, so the removal must not descend through
    // to-folder.
    tree.addLink(QStringLiteral("work/calibre/to-folder"), tree.path(QStringLiteral("outside")));
    tree.addLink(QStringLiteral("work/calibre/to-file"), tree.path(QStringLiteral("outside/book.mobi")));
    tree.addLink(QStringLiteral("work/calibre/dangling"), tree.path(QStringLiteral("gone")));

    RemoveFolderTree(tree.path(QStringLiteral("work/calibre")));

    QVERIFY(!readFileAttributes(tree.path(QStringLiteral("work/calibre"))));
    QVERIFY(QFileInfo::exists(tree.path(QStringLiteral("outside/book.mobi"))));
    QVERIFY(QFileInfo::exists(tree.path(QStringLiteral("outside/sub/notes.txt"))));
}

// Roots that are not real folders: nothing at all, a plain file, and a link whose target is a real
// folder.
void TestCleanup::removeFolderTreeLeavesNonFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing path") << "missing";
    QTest::newRow("file") << "file";
    QTest::newRow("root is a link to a folder") << "link";
}

void TestCleanup::removeFolderTreeLeavesNonFolders()
{
    QFETCH(QString, kind);
    TreeFixture tree;
    tree.addFiles({ QStringLiteral("real/a.txt"), QStringLiteral("real/sub/b.txt") });
    // Default for the "missing" row: a path inside the fixture that is never created.
    QString path = tree.path(QStringLiteral("missing"));
    if (kind == QLatin1String("file"))
        path = tree.addFile(QStringLiteral("plain.txt"));
    else if (kind == QLatin1String("link"))
        path = tree.addLink(QStringLiteral("calibre"), tree.path(QStringLiteral("real")));

    RemoveFolderTree(path);

    // The file and the link must survive, so has_value is expected exactly when the row is not
    // "missing"; the "real" tree behind the link must also survive.
    QCOMPARE(readFileAttributes(path).has_value(), kind != QLatin1String("missing"));
    QVERIFY(QFileInfo::exists(tree.path(QStringLiteral("real/a.txt"))));
    QVERIFY(QFileInfo::exists(tree.path(QStringLiteral("real/sub/b.txt"))));
}

void TestCleanup::removeFolderTreeRaisesOverflowForHugeFolder()
{
    TreeFixture tree;
    const QString folder = tree.addFolder(QStringLiteral("huge"));
    // Creates 32768 empty files: opening each QFile for writing creates it.
    for (int i = 0; i < 32768; ++i) {
        QFile file(folder + QStringLiteral("/%1").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    try {
        RemoveFolderTree(folder);
        // Reached only if RemoveFolderTree returned normally, which fails the test.
        QFAIL("no overflow raised");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), ErrorNumber::Overflow);
    }
    // After the Overflow error the first created entry must still exist.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/0")));
}

// RemoveFolderQuiet must remove only the empty folder and must stay silent for the non-empty one
// and for the missing path.
void TestCleanup::removeFolderQuietRemovesOnlyEmptyFolders()
{
    TreeFixture tree;
    const QString full = tree.addFolder(QStringLiteral("full"));
    tree.addFile(QStringLiteral("full/x"));
    const QString empty = tree.addFolder(QStringLiteral("empty"));

    RemoveFolderQuiet(full);
    RemoveFolderQuiet(empty);
    RemoveFolderQuiet(tree.path(QStringLiteral("missing")));

    QVERIFY(QFileInfo::exists(full));
    QVERIFY(!QFileInfo::exists(empty));
}

QTEST_GUILESS_MAIN(TestCleanup)
#include "test_cleanup.moc"

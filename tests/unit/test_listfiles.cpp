/*
 * Unit tests for the file checks on the input side. IsExistingFile accepts a readable regular
 * file, or a link to one. ListFiles returns the bare names of such files in one folder whose names
 * match a case-blind wildcard, and MatchesWildcard is that matcher on its own. HasUnsafeNameChars
 * flags control characters, '?', U+FFFD and lone surrogates. Each filesystem row builds its own
 * tree through TreeFixture, and Windows builds leave out the link and FIFO cases. The paced test
 * must run last because announceClosing is never undone, so every paced listing after it comes
 * back empty.
 */
#include "input/hasunsafenamechars.h"
#include "input/isexistingfile.h"
#include "input/listfiles.h"
#include "platform/yield.h"
#include "support/treefixture.h"
#include "support/treeunprivileged.h"

#include <QTest>
#include <QTimer>

class TestListFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isExistingFile_data();
    void isExistingFile();
    void isExistingFileOnUnreadableFile();
    void listFilesMatchesPatternWithoutCase();
    void listFilesEveryType();
    void listFilesAcceptsTrailingSeparator();
    void listFilesOfMissingFolderIsEmpty();
    void wildcard_data();
    void wildcard();
    void unsafeNameChars_data();
    void unsafeNameChars();
    // Last: once the window is closing it stays so for the process.
    void pacedListingYieldsAndEndsWhenClosing();
};

// Takes the list by value and sorts that copy, so both sides of a QCOMPARE are in one order and
// ListFiles' own order is never what gets checked.
static QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

void TestListFiles::isExistingFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("expected");
    QTest::newRow("regular file") << "a.djvu" << true;
    QTest::newRow("hidden file") << ".hidden.djvu" << true;
    // A folder exists but is not a file, so it is refused.
    QTest::newRow("folder") << "sub" << false;
    QTest::newRow("missing") << "missing.djvu" << false;
#ifndef Q_OS_WIN
    // A link is judged by its target: a link to a file passes, while a dangling link or a link to
    // a folder does not.
    QTest::newRow("link to file") << "link.djvu" << true;
    QTest::newRow("dangling link") << "dangling.djvu" << false;
    QTest::newRow("link to folder") << "folderlink" << false;
    // A FIFO is refused, and the row name records that the check must not hang on it the way
    // opening a FIFO for reading with no writer would.
    QTest::newRow("fifo never blocks") << "pipe.djvu" << false;
#endif
}

void TestListFiles::isExistingFile()
{
    QFETCH(QString, relative);
    QFETCH(bool, expected);
    // Every row builds the whole tree afresh, so the entry one row checks never depends on an
    // earlier row.
    TreeFixture tree;
    tree.addFile("a.djvu");
    tree.addFile(".hidden.djvu");
    tree.addFolder("sub");
#ifndef Q_OS_WIN
    tree.addLink("link.djvu", tree.path("a.djvu"));
    tree.addLink("dangling.djvu", tree.path("gone.djvu"));
    tree.addLink("folderlink", tree.path("sub"));
    tree.addFifo("pipe.djvu");
#endif
    QCOMPARE(IsExistingFile(tree.path(relative)), expected);
}

void TestListFiles::isExistingFileOnUnreadableFile()
{
    // Empty text and a path with an embedded NUL are both refused; the explicit length of 3 keeps
    // the NUL that a C string would end at.
    QVERIFY(!IsExistingFile(QString()));
    QVERIFY(!IsExistingFile(QString::fromUtf16(u"a\0b", 3)));
#ifdef Q_OS_WIN
    QSKIP("permission bits are POSIX only");
#else
    // /dev/null exists but is a character device, not a regular file.
    QVERIFY(!IsExistingFile(QStringLiteral("/dev/null")));
    TreeFixture tree;
    // The file is left existing but readable by no one; this check only means something when the
    // process cannot ignore permission bits.
    tree.openToOthers();
    tree.addFile("locked.djvu");
    tree.setMode("locked.djvu", 0000);
    const TreeUnprivileged unprivileged;
    // When TreeUnprivileged cannot make the bits hold, the test skips rather than pass on a file
    // it could still read.
    if (!unprivileged.isEffective())
        QSKIP("permission bits cannot be made to hold");
    QVERIFY(!IsExistingFile(tree.path("locked.djvu")));
#endif
}

void TestListFiles::listFilesMatchesPatternWithoutCase()
{
    TreeFixture tree;
    // The match covers the whole name in any case: 'd.djvu.txt', 'e.djv' and the bare 'djvu' fail,
    // while hidden and tilde names are kept.
    tree.addFiles({ "a.djvu", "B.DJVU", "c.DjVu", ".hidden.djvu", "~temp.djvu", "d.djvu.txt", "e.djv", "djvu" });
    tree.addFolder("folder.djvu");
#ifndef Q_OS_WIN
    // Of the three links, only the one to a regular file is listed; the FIFO, the dangling link
    // and the link to a folder are dropped, as is folder.djvu.
    tree.addFifo("pipe.djvu");
    tree.addLink("dangling.djvu", tree.path("gone.djvu"));
    tree.addLink("link.djvu", tree.path("a.djvu"));
    tree.addLink("folderlink.djvu", tree.path("folder.djvu"));
#endif
    QStringList expected { ".hidden.djvu", "B.DJVU", "a.djvu", "c.DjVu", "~temp.djvu" };
#ifndef Q_OS_WIN
    expected.append("link.djvu");
#endif
    QCOMPARE(sorted(ListFiles(tree.root(), "*.djvu")), sorted(expected));
}

void TestListFiles::listFilesEveryType()
{
    TreeFixture tree;
    tree.addFiles({ "README", "a.djvu", "b.txt", ".profile" });
    tree.addFolder("sub");
    // '*.*' takes every file, including dotless names such as README and dot-files, but still not
    // the folder.
    QCOMPARE(sorted(ListFiles(tree.root(), "*.*")), sorted({ ".profile", "README", "a.djvu", "b.txt" }));
}

void TestListFiles::listFilesAcceptsTrailingSeparator()
{
    TreeFixture tree;
    tree.addFile("a.djvu");
    // Results are bare names, and a trailing separator on the folder does not change them.
    QCOMPARE(ListFiles(tree.root() + QDir::separator(), "*.djvu"), QStringList { "a.djvu" });
}

void TestListFiles::listFilesOfMissingFolderIsEmpty()
{
    TreeFixture tree;
    // A missing folder and a path that names a file both give an empty list rather than an error.
    QVERIFY(ListFiles(tree.path("missing"), "*.*").isEmpty());
    tree.addFile("file.djvu");
    QVERIFY(ListFiles(tree.path("file.djvu"), "*.*").isEmpty());
}

void TestListFiles::wildcard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");
    QTest::newRow("extension") << "book.djvu"
                               << "*.djvu" << true;
    QTest::newRow("capitals") << "BOOK.DJVU"
                              << "*.djvu" << true;
    QTest::newRow("longer extension") << "book.djvux"
                                      << "*.djvu" << false;
    // The pattern must cover the whole name, so text after the extension makes it fail.
    QTest::newRow("second extension") << "book.djvu.txt"
                                      << "*.djvu" << false;
    QTest::newRow("two dots") << "a.b.djvu"
                              << "*.djvu" << true;
    // '*' may match nothing, so '.djvu' on its own matches.
    QTest::newRow("bare extension") << ".djvu"
                                    << "*.djvu" << true;
    // '*.*' means every name, so a dotless name matches even though the pattern has a dot.
    QTest::newRow("no dot, all types") << "README"
                                       << "*.*" << true;
    QTest::newRow("dot file, all types") << ".profile"
                                         << "*.*" << true;
    QTest::newRow("question mark") << "a1.djvu"
                                   << "a?.djvu" << true;
    // '?' needs exactly one character; it never matches none.
    QTest::newRow("question mark needs a character") << "a.djvu"
                                                     << "a?.djvu" << false;
    // Each '*' must find its own split: in aXbXc.djvu each star takes one X.
    QTest::newRow("backtracking") << "aXbXc.djvu"
                                  << "a*b*c.djvu" << true;
    // Case folding goes beyond ASCII, so É matches é.
    QTest::newRow("non-ASCII capitals") << "ÉTÉ.DJVU"
                                        << "été.djvu" << true;
}

void TestListFiles::wildcard()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    QCOMPARE(MatchesWildcard(name, pattern), expected);
}

void TestListFiles::unsafeNameChars_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    // An empty name counts as safe.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("plain") << "Books 2021" << false;
    QTest::newRow("accented letters") << "Bücher été" << false;
    QTest::newRow("Cyrillic") << "Книги" << false;
    QTest::newRow("space and tilde") << "~ a" << false;
    // Space and tilde are allowed, while tab, newline and '?' are flagged.
    QTest::newRow("tab") << "a\tb" << true;
    QTest::newRow("newline") << "a\nb" << true;
    QTest::newRow("question mark") << "what?" << true;
    // The flagged range ends at 159: 127 (DEL) and 159 are flagged, while 160, the no-break space,
    // is not.
    QTest::newRow("DEL 127") << QString("a") + QChar(127) << true;
    QTest::newRow("C1 159") << QString("a") + QChar(159) << true;
    QTest::newRow("160 is printable") << QString("a") + QChar(160) << false;
    // U+FFFD and a lone high surrogate are flagged, but a valid surrogate pair forming one
    // character outside the BMP is not.
    QTest::newRow("undecodable name") << QString("a") + QChar(0xFFFD) << true;
    QTest::newRow("unpaired surrogate") << QString("a") + QChar(0xD800) << true;
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"a\U0001F4DA") << false;
}

void TestListFiles::unsafeNameChars()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(HasUnsafeNameChars(name), expected);
}

void TestListFiles::pacedListingYieldsAndEndsWhenClosing()
{
    TreeFixture tree;
    for (int i = 0; i < 50; ++i)
        tree.addFile(QStringLiteral("%1.djvu").arg(i));
    // A zero interval makes PacedYield yield on every call it gets during the listing.
    PacedYield everyCall(std::chrono::milliseconds(0));
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // This zero-interval timer counts the event loop's turns; more than one tick during a single
    // ListFiles call shows the listing let the loop in repeatedly.
    ticker.start(0);

    QCOMPARE(ListFiles(tree.root(), "*.djvu", &everyCall).size(), 50);
    QVERIFY2(ticks > 1, "the listing of one folder never let the event loop in");

    ticker.stop();
    // Queued with no delay, announceClosing runs inside the next paced listing's yield, and that
    // listing must then return an empty list rather than a partial one.
    QTimer::singleShot(0, [] { announceClosing(); });
    QVERIFY(ListFiles(tree.root(), "*.djvu", &everyCall).isEmpty());
    // Unpaced listings are not the window's and go on regardless.
    QCOMPARE(ListFiles(tree.root(), "*.djvu").size(), 50);
}

QTEST_GUILESS_MAIN(TestListFiles)
#include "test_listfiles.moc"

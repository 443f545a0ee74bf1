/*
 * Tests the path helpers that name the output. FileNameOf, FolderOf and StripExtension split a
 * path by PathStyle: Windows treats only the backslash as a separator and POSIX only the slash.
 * The output-path builders put a .mobi name beside the source or in a chosen folder. bookBaseName
 * and documentName pick the book's title and shown name, using the parent folder for a multi-file
 * document's index file. Positions beyond a bound make the splitters throw RuntimeError with
 * ErrorNumber::Overflow.
 */
#include "convert/naming.h"
#include "platform/runtimeerror.h"

#include <QtTest>

// Registering PathStyle is what lets it serve as a QTest column type and be read back by QFETCH.
Q_DECLARE_METATYPE(PathStyle)

class TestNaming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pieces_data();
    void pieces();
    void outputPaths_data();
    void outputPaths();
    void positionsBeyond16BitsOverflow();
    void titlesFromFileNames_data();
    void titlesFromFileNames();
};

void TestNaming::pieces_data()
{
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("baseName");

    const PathStyle win = PathStyle::Windows;
    const PathStyle posix = PathStyle::Posix;
    // FolderOf keeps the trailing separator, and StripExtension drops only the last dot and what
    // follows, so Vol.1.djvu becomes Vol.1.
    QTest::newRow("win dotted name") << win << "C:\\Books\\Vol.1.djvu"
                                     << "Vol.1.djvu"
                                     << "C:\\Books\\"
                                     << "Vol.1";
    QTest::newRow("win no dot") << win << "C:\\Books\\README"
                                << "README"
                                << "C:\\Books\\"
                                << "README";
    // A name whose only dot is its first character has no extension, so .djvu stays whole.
    QTest::newRow("win only dot first") << win << "C:\\Books\\.djvu"
                                        << ".djvu"
                                        << "C:\\Books\\"
                                        << ".djvu";
    // Whatever the last extension is goes: .djv is dropped just as .djvu is.
    QTest::newRow("win djv") << win << "C:\\scan.djv"
                             << "scan.djv"
                             << "C:\\"
                             << "scan";
    // A network path splits at its last backslash like any other path.
    QTest::newRow("win network") << win << "\\\\server\\share\\a.djvu"
                                 << "a.djvu"
                                 << "\\\\server\\share\\"
                                 << "a";
    // With no separator the folder is empty and the whole text is the file name, so only .c is
    // stripped.
    QTest::newRow("win no separator") << win << "a.b.c"
                                      << "a.b.c"
                                      << ""
                                      << "a.b";
    // In Windows style a forward slash stays inside the name, so the file name is x/y.djvu.
    QTest::newRow("win slash is no separator") << win << "C:\\x/y.djvu"
                                               << "x/y.djvu"
                                               << "C:\\"
                                               << "x/y";
    // A trailing dot counts as an empty extension and is removed.
    QTest::newRow("trailing dot") << posix << "/b/name."
                                  << "name."
                                  << "/b/"
                                  << "name";
    QTest::newRow("posix dotted name") << posix << "/home/u/Vol.1.djvu"
                                       << "Vol.1.djvu"
                                       << "/home/u/"
                                       << "Vol.1";
    QTest::newRow("posix hidden") << posix << "/home/u/.djvu"
                                  << ".djvu"
                                  << "/home/u/"
                                  << ".djvu";
    // In POSIX style a backslash is an ordinary name character.
    QTest::newRow("posix backslash is a name character") << posix << "/a\\b.djvu"
                                                         << "a\\b.djvu"
                                                         << "/"
                                                         << "a\\b";
    // A path ending in a separator has an empty file name, and the whole path is its folder.
    QTest::newRow("posix folder ends in separator") << posix << "/books/"
                                                    << ""
                                                    << "/books/"
                                                    << "";
}

void TestNaming::pieces()
{
    QFETCH(PathStyle, style);
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    QFETCH(QString, baseName);

    QCOMPARE(FileNameOf(path, style), fileName);
    QCOMPARE(FolderOf(path, style), folder);
    // Stripping is applied to the file name alone, so a dot in a folder name can never be taken
    // for the extension.
    QCOMPARE(StripExtension(FileNameOf(path, style)), baseName);
}

void TestNaming::outputPaths_data()
{
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<bool>("besideSource");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");

    const PathStyle win = PathStyle::Windows;
    const PathStyle posix = PathStyle::Posix;
    QTest::newRow("win beside source") << win << true << ""
                                       << "C:\\Books\\Vol.1.djvu"
                                       << "C:\\Books\\Vol.1.mobi";
    // A source with no extension has .mobi appended rather than replacing anything.
    QTest::newRow("win no dot") << win << true << ""
                                << "C:\\Books\\README"
                                << "C:\\Books\\README.mobi";
    // Because .djvu is the whole base name here, the output becomes .djvu.mobi.
    QTest::newRow("win dot first") << win << true << ""
                                   << "C:\\Books\\.djvu"
                                   << "C:\\Books\\.djvu.mobi";
    QTest::newRow("win network share") << win << true << ""
                                       << "\\\\server\\share\\a.djvu"
                                       << "\\\\server\\share\\a.mobi";
    QTest::newRow("win folder with separator") << win << false << "D:\\Out\\"
                                               << "C:\\Vol.1.djvu"
                                               << "D:\\Out\\Vol.1.mobi";
    QTest::newRow("win folder without separator") << win << false << "D:\\Out"
                                                  << "C:\\Vol.1.djv"
                                                  << "D:\\Out\\Vol.1.mobi";
    QTest::newRow("posix beside source") << posix << true << ""
                                         << "/home/u/Vol.1.djvu"
                                         << "/home/u/Vol.1.mobi";
    QTest::newRow("posix folder with separator") << posix << false << "/out/"
                                                 << "/in/scan.djvu"
                                                 << "/out/scan.mobi";
    // The root '/' already ends in a separator, so the result is /scan.mobi, not //scan.mobi.
    QTest::newRow("posix root folder") << posix << false << "/"
                                       << "/in/scan.djvu"
                                       << "/scan.mobi";
    QTest::newRow("posix source at root") << posix << true << ""
                                          << "/scan.djvu"
                                          << "/scan.mobi";
}

void TestNaming::outputPaths()
{
    QFETCH(PathStyle, style);
    QFETCH(bool, besideSource);
    QFETCH(QString, folderText);
    QFETCH(QString, source);
    QFETCH(QString, output);

    // Both builders get the base name from the source, but the in-folder rows take only that name
    // from it, never its folder.
    const QString baseName = StripExtension(FileNameOf(source, style));
    const QString actual = besideSource ? outputPathBesideSource(source, baseName, style)
                                        : outputPathInFolder(folderText, baseName, style);
    QCOMPARE(actual, output);
}

void TestNaming::positionsBeyond16BitsOverflow()
{
    const QString longFolder = QStringLiteral("/") + QString(32766, u'f'); // separator at position 32,768 next
    const QString longName = QString(32767, u'n') + QStringLiteral(".djvu"); // dot at position 32,768

    // A separator at index 32766 is still accepted, giving a folder of 32767 characters with its
    // separator.
    QCOMPARE(FolderOf(QString(32766, u'f') + QStringLiteral("/x"), PathStyle::Posix).size(), 32767);
    // A dot at index 32766 is accepted too, leaving a base of 32766 characters.
    QCOMPARE(StripExtension(QString(32766, u'n') + QStringLiteral(".djvu")).size(), 32766);
    // For the same path that makes FolderOf throw below, FileNameOf still returns x.
    QCOMPARE(FileNameOf(longFolder + QStringLiteral("/x"), PathStyle::Posix), QStringLiteral("x"));
    // Both calls have a separator or dot at index 32767, one past the accepted positions. Each
    // must throw RuntimeError carrying ErrorNumber::Overflow; returning normally reaches QFAIL.
    for (const auto &call :
        { std::function<void()>([&] { FolderOf(longFolder + QStringLiteral("/x"), PathStyle::Posix); }),
            std::function<void()>([&] { StripExtension(longName); }) }) {
        try {
            call();
            QFAIL("no overflow raised");
        } catch (const RuntimeError &error) {
            QCOMPARE(error.number(), ErrorNumber::Overflow);
        }
    }
}

void TestNaming::titlesFromFileNames_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    // A single-file document's title is its file name without the extension.
    QTest::newRow("a bundled document") << "/lib/Moby Dick.djvu" << PathStyle::Posix << "Moby Dick"
                                        << "Moby Dick.djvu";
    // A file whose base is index in any case, with a .djvu or .djv extension, is titled after its
    // folder, and its shown name includes that folder.
    QTest::newRow("a multi-file document's index") << "/lib/Moby Dick/index.djvu" << PathStyle::Posix << "Moby Dick"
                                                   << "Moby Dick/index.djvu";
    QTest::newRow("index in capitals, short extension")
        << "C:\\Books\\Moby Dick\\INDEX.DJV" << PathStyle::Windows << "Moby Dick"
        << "Moby Dick\\INDEX.DJV";
    QTest::newRow("index in mixed case") << "/lib/Atlas/Index.DjVu" << PathStyle::Posix << "Atlas"
                                         << "Atlas/Index.DjVu";
    // With no folder above it, an index keeps its own name, whether at a drive root, at the POSIX
    // root or with no folder at all.
    QTest::newRow("an index at a drive's root") << "C:\\index.djvu" << PathStyle::Windows << "index"
                                                << "index.djvu";
    QTest::newRow("an index at the root") << "/index.djvu" << PathStyle::Posix << "index"
                                          << "index.djvu";
    QTest::newRow("an index without a folder") << "index.djvu" << PathStyle::Posix << "index"
                                               << "index.djvu";
    // Only the exact base name index counts, not a name that merely starts with it.
    QTest::newRow("a name that only starts with index") << "/lib/indexes.djvu" << PathStyle::Posix << "indexes"
                                                        << "indexes.djvu";
    // Only DjVu extensions make an index stand for its folder; index.html and a bare index keep
    // their own names.
    QTest::newRow("index of another kind") << "/lib/Atlas/index.html" << PathStyle::Posix << "index"
                                           << "index.html";
    QTest::newRow("index without extension") << "/lib/Atlas/index" << PathStyle::Posix << "index"
                                             << "index";
}

// The book's name and its title when the document has none, and the name
// the bar, the batch lines and the closing message show.
void TestNaming::titlesFromFileNames()
{
    QFETCH(QString, source);
    QFETCH(PathStyle, style);
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(bookBaseName(source, style), title);
    QCOMPARE(documentName(source, style), name);
    // The output written beside the source takes the title as its name, so a multi-file book's
    // output is Moby Dick.mobi rather than index.mobi.
    QCOMPARE(FileNameOf(outputPathBesideSource(source, bookBaseName(source, style), style), style),
        title + QStringLiteral(".mobi"));
}

QTEST_GUILESS_MAIN(TestNaming)
#include "test_naming.moc"

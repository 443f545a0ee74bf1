/*
 * Tests AddStartupDocuments, which fills the window's list from a command line, and the built
 * program's answers to its information options. The list test builds a tree of files with
 * TreeFixture, makes its root the current folder so relative arguments resolve there, and builds a
 * Form1 only for its list and error reporter. It then turns each "@" argument into a full path and
 * compares the listed paths with the expected ones. The option test starts the real program in a
 * child process with no display available. cleanup puts the current folder back after each data
 * row.
 */
#include "app/startupdocuments.h"
#include "app/ui/form1.h"
#include "base/settingsstore.h"
#include "input/ui/filelistview.h"
#include "support/form1controls.h"
#include "support/scripteddialogs.h"
#include "support/treefixture.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// "quarvel FILE-OR-FOLDER..." starts with the named documents in the window's
// list: files as given, folders as their DjVu files found the way "Add All"
// finds them; --help and --version answer without a window.
class TestStartupDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void commandLineFillsTheList_data();
    void commandLineFillsTheList();
    void informationOptionsOpenNoWindow_data();
    void informationOptionsOpenNoWindow();

private:
    QString m_startFolder;
};

void TestStartupDocuments::initTestCase()
{
    // Kept because commandLineFillsTheList moves the current folder into each tree; later tests
    // would otherwise resolve relative paths from a folder that may already be gone.
    m_startFolder = QDir::currentPath();
}

void TestStartupDocuments::cleanup()
{
    QDir::setCurrent(m_startFolder);
}

void TestStartupDocuments::commandLineFillsTheList_data()
{
    // Arguments after the program name: "@path" is the tree's path in full,
    // anything else is passed as it is, from inside the tree's root.
    // Expected: the list, as paths in the tree.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no arguments: the list starts empty") << QStringList {} << QStringList {};
    QTest::newRow("a file") << QStringList { "@loose.djvu" } << QStringList { "loose.djvu" };
    QTest::newRow("a file named relative to the current folder")
        << QStringList { "shelf/a.djvu" } << QStringList { "shelf/a.djvu" };
    QTest::newRow("a file of any type, as given")
        << QStringList { "@shelf/notes.txt" } << QStringList { "shelf/notes.txt" };
    QTest::newRow("a missing file, as given") << QStringList { "@gone.djvu" } << QStringList { "gone.djvu" };
    // The folder's own DjVu files come before those of deeper levels; notes.txt and scan.tif are
    // left out.
    QTest::newRow("a folder: its DjVu files, then those of each level below")
        << QStringList { "@shelf" } << QStringList { "shelf/a.djvu", "shelf/sub/b.djvu", "shelf/sub/deeper/d.djvu" };
    QTest::newRow("a folder with a trailing separator")
        << QStringList { "@shelf/sub/" } << QStringList { "shelf/sub/b.djvu", "shelf/sub/deeper/d.djvu" };
    QTest::newRow("a relative folder") << QStringList { "shelf/sub" }
                                       << QStringList { "shelf/sub/b.djvu", "shelf/sub/deeper/d.djvu" };
    QTest::newRow("files and folders in the order given")
        << QStringList { "@loose.djvu", "@shelf/sub", "@shelf/a.djvu" }
        << QStringList { "loose.djvu", "shelf/sub/b.djvu", "shelf/sub/deeper/d.djvu", "shelf/a.djvu" };
    // "--help" and "-x" are dropped, while the document after them is still listed.
    QTest::newRow("an option Qt left is no document")
        << QStringList { "--help", "-x", "@loose.djvu" } << QStringList { "loose.djvu" };
    // Kept as a document, unlike "-x", which names nothing in the tree.
    QTest::newRow("a file whose name starts with a dash")
        << QStringList { "-dash.djvu" } << QStringList { "-dash.djvu" };
}

void TestStartupDocuments::commandLineFillsTheList()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);

    TreeFixture tree;
    QVERIFY(tree.isValid());
    // The .txt and .tif files are there so that the folder rows show that only DjVu files are
    // taken.
    tree.addFiles({ "loose.djvu", "-dash.djvu", "shelf/a.djvu", "shelf/notes.txt", "shelf/sub/b.djvu",
        "shelf/sub/deeper/d.djvu", "shelf/sub/scan.tif" });
    // Arguments without "@" are resolved from the tree's root.
    QVERIFY(QDir::setCurrent(tree.root()));

    QTemporaryDir appFolder;
    SettingsStore settings(appFolder.filePath(QStringLiteral("settings.ini")));
    ScriptedDialogs dialogs;
    RecordingShell shell;
    Form1 form({ dialogs, shell, settings, appFolder.path(), [] { return 1; }, [] { return QStringLiteral("/"); } });
    form.Form_Load();
    const Form1Controls ui(form);

    // The first entry is in the program name's place, like argv[0].
    QStringList commandLine { QStringLiteral("quarvel") };
    for (const QString &argument : std::as_const(arguments))
        commandLine << (argument.startsWith(u'@') ? tree.path(argument.mid(1)) : argument);
    AddStartupDocuments(*ui.ListView1, commandLine, form.errorReporter());

    QStringList listed;
    // List positions count from 1 up to count().
    for (int position = 1; position <= ui.ListView1->count(); ++position)
        listed << ui.ListView1->itemText(position);
    QStringList expectedPaths;
    for (const QString &relative : std::as_const(expected))
        expectedPaths << tree.path(relative);
    QCOMPARE(listed, expectedPaths);
    // None of the rows, not even a missing file, leads to an error report.
    QVERIFY(dialogs.errorReports.isEmpty());
}

void TestStartupDocuments::informationOptionsOpenNoWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pattern");
    // (?s) lets ".*" run across lines: the first line must be the usage line exactly, and AZW3
    // must appear somewhere before EPUB.
    const QString usage = QStringLiteral("(?s)^Usage: quarvel \\[FILE-OR-FOLDER\\]\\.\\.\\.\n.*AZW3.*EPUB");
    QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << usage;
    // Help is answered even when a document comes first on the command line.
    QTest::newRow("-h after a document") << QStringList { QStringLiteral("book.djvu"), QStringLiteral("-h") } << usage;
    // The name, two or three numeric parts, and a single newline, with nothing else printed.
    QTest::newRow("--version") << QStringList { QStringLiteral("--version") }
                               << QStringLiteral("^quarvel \\d+\\.\\d+(\\.\\d+)?\n$");
}

// The real program, with no display to open a window on: a window would end
// it with a failure, so a clean exit shows that none was tried.
void TestStartupDocuments::informationOptionsOpenNoWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, pattern);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Forcing xcb with no DISPLAY set means that any attempt to show a window fails, instead of
    // moving on to another platform plugin.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    // The folder comes from a string literal macro that is pasted before the program's name.
    program.start(QStringLiteral(QUARVEL_APP_DIR "/quarvel"), arguments);
    // A program that hangs fails the test after 30 seconds instead of blocking it.
    QVERIFY(program.waitForFinished(30000));

    // Read before the checks so that the pattern check below can print what was written.
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(QRegularExpression(pattern).match(out).hasMatch(), qPrintable(out));
    // Nothing may appear on standard error, not even a warning.
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

QTEST_MAIN(TestStartupDocuments)
#include "test_startupdocuments.moc"

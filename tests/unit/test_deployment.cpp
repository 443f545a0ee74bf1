/*
 * Tests for deployToolSet and removeToolSet, which write a tool set from a ToolSource into a
 * folder and report each failing step through an ErrorTrap. Each test function starts from an
 * emptied work folder, plants left-overs, links or faults there, then runs deploy() and checks the
 * folder's entries, contents, permissions and inode numbers, and the reports that ScriptedDialogs
 * collected. A report is identified by the number that follows "at line" in its text, so the data
 * tables pin each failing step to the exact number it must report.
 */
#include "base/errortrap.h"
#include "convert/deployment.h"
#include "support/conversionfakes.h"
#include "support/filecontents.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Uses lstat, so a symbolic link is described as the link itself rather than its target. If the
// call fails, the zero-initialised struct is returned, whose st_mode matches no file type.
struct stat statOf(const QString &path)
{
    struct stat info { };
    lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Because of lstat, this is false for a link, a folder and a missing path alike.
bool isRegularFile(const QString &path)
{
    return S_ISREG(statOf(path).st_mode);
}

// Every file any platform's tool set has, with a few bytes each; the one
// named missing is not there.
class EveryPlatformsTools : public ToolSource {
public:
    // Every row becomes a ToolFile whose path is relative to the deployment folder, so one
    // deployment meets all platforms' files at once.
    explicit EveryPlatformsTools(int missing)
        : m_missing(missing)
    {
        using namespace ToolResource;
        const std::pair<int, const char *> rows[]
            = { { ConverterArchive, "calibre.zip" }, { DjVuConvert, "DjVuConvert.exe" },
                  { DjVuPlugin, "Plugins/DjVu.dll" }, { Tiff2Pdf, "tiff2pdf.exe" }, { JpegLibrary, "jpeg62.dll" },
                  { TiffLibrary, "libtiff3.dll" }, { ZlibLibrary, "zlib1.dll" }, { PdfOutline, "PdfOutline.exe" } };
        for (const auto &[id, path] : rows)
            m_files.push_back({ id, QString::fromLatin1(path), QString(), false });
    }

    const std::vector<ToolFile> &files() const override { return m_files; }
    // Only the missing id gets null, which makes that file's reading step fail. Every other id
    // reads "bytes of N", for example "bytes of 102", so each file's contents differ.
    std::unique_ptr<QIODevice> open(int resourceId) const override
    {
        if (resourceId == m_missing)
            return nullptr;
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData("bytes of " + QByteArray::number(resourceId));
        return buffer;
    }

private:
    int m_missing;
    std::vector<ToolFile> m_files;
};

QList<int> reportedLines(const QStringList &reports)
{
    QList<int> lines;
    for (const QString &report : reports)
        lines << report.section(QStringLiteral("at line "), 1).section(u'\r', 0, 0).toInt();
    return lines;
}

} // namespace

class TestDeployment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void freshFolderGetsTheWholeToolSet();
    void identicalLeftOversAreKept();
    void differentLeftOversAreRewritten();
    void plantedLinksAreNotFollowed();
    void existingPluginsFolderIsUsed();
    void leftOverConverterTreeIsReplaced();
    void failuresAreReportedStepByStep_data();
    void failuresAreReportedStepByStep();
    void everyToolFileHasItsOwnNumbers_data();
    void everyToolFileHasItsOwnNumbers();
    void removalLeavesOnlyPlugins();

private:
    void deploy();
    // The relative path may hold subfolders, such as "Plugins/DjVu.dll".
    QString work(const QString &relative) const { return m_work.path() + u'/' + relative; }

    FakeToolSource m_tools;
    QTemporaryDir m_work;
    // A second folder outside the work folder, which the planted links point into, so the test can
    // see whether deployment wrote through them.
    QTemporaryDir m_outside;
    ScriptedDialogs m_dialogs;
};

// The work folder lives across test functions and is emptied here. Only real folders are removed
// recursively. Links, even links to folders, are removed as single entries, so nothing in
// m_outside is touched. QDir::System also lists broken links and FIFOs.
void TestDeployment::init()
{
    QVERIFY(m_tools.isValid());
    m_tools.missing.clear();
    m_dialogs.errorReports.clear();
    for (const QString &entry : QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        QVERIFY(QFileInfo(work(entry)).isDir() && !QFileInfo(work(entry)).isSymLink()
                ? QDir(work(entry)).removeRecursively()
                : QFile::remove(work(entry)));
}

// Each call gets a fresh reporter and trap. The result is discarded because tests judge only by
// the folder and the collected reports.
void TestDeployment::deploy()
{
    ErrorReporter reporter(m_dialogs, QStringLiteral("support@example.org"));
    ErrorTrap trap(reporter, TrapLocation::PushButton2);
    (void)deployToolSet(trap, m_tools, m_work.path());
}

// calibre.zip is unpacked into calibre/ and is not left among the entries. Tools get the
// executable bit; the plug-in DLL does not.
void TestDeployment::freshFolderGetsTheWholeToolSet()
{
    deploy();

    QCOMPARE(m_dialogs.errorReports, QStringList());
    QCOMPARE(conversionTreeEntries(m_work.path()),
        QStringList({ "DjVuConvert.exe", "Plugins/", "Plugins/DjVu.dll", "calibre/", "calibre/ebook-convert.exe",
            "tiff2pdf.exe" }));
    QCOMPARE(readFile(work("DjVuConvert.exe")), m_tools.contents(ToolResource::DjVuConvert));
    QCOMPARE(readFile(work("Plugins/DjVu.dll")), m_tools.contents(ToolResource::DjVuPlugin));
    QCOMPARE(readFile(work("calibre/ebook-convert.exe")), readFile(fakeToolProgram()));
    for (const char *tool : { "DjVuConvert.exe", "tiff2pdf.exe", "calibre/ebook-convert.exe" })
        QVERIFY2(QFileInfo(work(tool)).isExecutable(), tool);
    QVERIFY(!QFileInfo(work("Plugins/DjVu.dll")).isExecutable());
}

// The owner has no write permission here. An unchanged inode shows that a file with matching
// contents was neither replaced nor recreated.
void TestDeployment::identicalLeftOversAreKept()
{
    QVERIFY(writeFile(work("DjVuConvert.exe"), m_tools.contents(ToolResource::DjVuConvert)));
    QVERIFY(QFile::setPermissions(work("DjVuConvert.exe"), QFile::ReadOwner | QFile::ExeOwner));
    const ino_t before = statOf(work("DjVuConvert.exe")).st_ino;

    deploy();

    QCOMPARE(statOf(work("DjVuConvert.exe")).st_ino, before);
    QCOMPARE(m_dialogs.errorReports, QStringList());
}

// Left-overs whose bytes differ are overwritten, and a calibre.zip that is no archive is removed
// after the real one is unpacked.
void TestDeployment::differentLeftOversAreRewritten()
{
    QVERIFY(writeFile(work("tiff2pdf.exe"), "#!/bin/sh\necho planted\n"));
    QVERIFY(QFile::setPermissions(work("tiff2pdf.exe"), QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(writeFile(work("calibre.zip"), "not the archive"));

    deploy();

    QCOMPARE(readFile(work("tiff2pdf.exe")), m_tools.contents(ToolResource::Tiff2Pdf));
    QVERIFY(QFileInfo(work("calibre/ebook-convert.exe")).isExecutable());
    QVERIFY(!QFileInfo::exists(work("calibre.zip")));
    QCOMPARE(m_dialogs.errorReports, QStringList());
}

// Plants a link to a file, a dangling link and two links to a folder at the tool set's own paths.
// Afterwards nothing outside may have changed or appeared, and each path must hold a regular file
// or a real folder.
void TestDeployment::plantedLinksAreNotFollowed()
{
    const QString victim = m_outside.path() + QStringLiteral("/victim");
    const QString victimFolder = m_outside.path() + QStringLiteral("/folder");
    QVERIFY(writeFile(victim, "precious"));
    QVERIFY(QDir().mkdir(victimFolder));
    QVERIFY(QFile::link(victim, work("DjVuConvert.exe")));
    QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/nowhere"), work("tiff2pdf.exe")));
    QVERIFY(QFile::link(victimFolder, work("Plugins")));
    QVERIFY(QFile::link(victimFolder, work("calibre")));

    deploy();

    QCOMPARE(readFile(victim), QByteArray("precious"));
    QCOMPARE(QDir(victimFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(m_outside.path() + QStringLiteral("/nowhere")));
    for (const char *tool : { "DjVuConvert.exe", "tiff2pdf.exe", "Plugins/DjVu.dll", "calibre/ebook-convert.exe" })
        QVERIFY2(isRegularFile(work(tool)), tool);
    QVERIFY(!QFileInfo(work("Plugins")).isSymLink());
    QVERIFY(!QFileInfo(work("calibre")).isSymLink());
    QCOMPARE(readFile(work("DjVuConvert.exe")), m_tools.contents(ToolResource::DjVuConvert));
}

// Files already in Plugins stay beside the deployed DjVu.dll.
void TestDeployment::existingPluginsFolderIsUsed()
{
    QVERIFY(QDir().mkdir(work("Plugins")));
    QVERIFY(writeFile(work("Plugins/Other.dll"), "someone else's"));

    deploy();

    QCOMPARE(readFile(work("Plugins/Other.dll")), QByteArray("someone else's"));
    QCOMPARE(readFile(work("Plugins/DjVu.dll")), m_tools.contents(ToolResource::DjVuPlugin));
    QCOMPARE(m_dialogs.errorReports, QStringList());
}

// The whole stale calibre tree is replaced, so calibre/lib, which the archive lacks, disappears.
void TestDeployment::leftOverConverterTreeIsReplaced()
{
    QVERIFY(QDir().mkpath(work("calibre/lib")));
    QVERIFY(writeFile(work("calibre/ebook-convert.exe"), "stale"));
    QVERIFY(writeFile(work("calibre/lib/stale.so"), "stale"));

    deploy();

    QCOMPARE(readFile(work("calibre/ebook-convert.exe")), readFile(fakeToolProgram()));
    QVERIFY(!QFileInfo::exists(work("calibre/lib")));
}

// Each row names a fault to plant and the number that the first report must carry.
void TestDeployment::failuresAreReportedStepByStep_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("line");
    QTest::newRow("image converter not embedded") << "missing-102" << 114;
    QTest::newRow("Plugins is a file") << "plugins-file" << 120;
    QTest::newRow("a folder stands at a tool's path") << "tool-folder" << 126;
}

// A single faulty step must not stop deployment: the first report names that step, and the steps
// after it still run.
void TestDeployment::failuresAreReportedStepByStep()
{
    QFETCH(QString, fault);
    QFETCH(int, line);
    if (fault == QLatin1String("missing-102"))
        m_tools.missing << ToolResource::DjVuConvert;
    else if (fault == QLatin1String("plugins-file"))
        QVERIFY(writeFile(work("Plugins"), "a file"));
    else
        QVERIFY(QDir().mkdir(work("tiff2pdf.exe")));

    deploy();

    // Checked first so that first() below is never called on an empty list.
    QVERIFY(!m_dialogs.errorReports.isEmpty());
    QVERIFY2(
        m_dialogs.errorReports.first().contains(TrapLocation::PushButton2 + QStringLiteral("at line %1").arg(line)),
        qPrintable(m_dialogs.errorReports.first()));
    // The steps after the failure still ran.
    QVERIFY(QFileInfo(work("calibre/ebook-convert.exe")).isExecutable());
    // The archive is removed even when an earlier step failed.
    QVERIFY(!QFileInfo::exists(work("calibre.zip")));
}

// One row per tool file, with the number of that file's own reading step.
void TestDeployment::everyToolFileHasItsOwnNumbers_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("line");
    using namespace ToolResource;
    QTest::newRow("calibre.zip") << ConverterArchive << 110;
    QTest::newRow("DjVuConvert.exe") << DjVuConvert << 114;
    QTest::newRow("Plugins/DjVu.dll") << DjVuPlugin << 118;
    QTest::newRow("tiff2pdf.exe") << Tiff2Pdf << 124;
    QTest::newRow("jpeg62.dll") << JpegLibrary << 128;
    QTest::newRow("libtiff3.dll") << TiffLibrary << 132;
    QTest::newRow("zlib1.dll") << ZlibLibrary << 136;
    QTest::newRow("PdfOutline.exe") << PdfOutline << 139;
}

// A report's number names one file whichever platform wrote it: the files
// of every platform at once, one of them not embedded, and only that file's
// own reading step is reported among the files' steps.
void TestDeployment::everyToolFileHasItsOwnNumbers()
{
    QFETCH(int, id);
    QFETCH(int, line);
    // Only the file with the given id fails to open; every other file of every platform reads.
    const EveryPlatformsTools tools(id);
    ErrorReporter reporter(m_dialogs, QStringLiteral("support@example.org"));
    ErrorTrap trap(reporter, TrapLocation::PushButton2);

    (void)deployToolSet(trap, tools, m_work.path());

    // The bytes are no archive: unpacking it fails at 150 after every file.
    QCOMPARE(reportedLines(m_dialogs.errorReports), QList<int>({ line, 150 }));
}

// A full deployment comes first, so removal has every tool file to delete. Plugins/ is expected to
// remain, but empty, since DjVu.dll is not among the entries.
void TestDeployment::removalLeavesOnlyPlugins()
{
    deploy();
    ErrorReporter reporter(m_dialogs, QStringLiteral("support@example.org"));
    ErrorTrap trap(reporter, TrapLocation::PushButton2);

    removeToolSet(trap, m_tools, m_work.path());

    QCOMPARE(conversionTreeEntries(m_work.path()), QStringList({ "Plugins/" }));
    QCOMPARE(m_dialogs.errorReports, QStringList());
}

QTEST_GUILESS_MAIN(TestDeployment)
#include "test_deployment.moc"

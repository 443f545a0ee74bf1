/*
 * Test doubles for a conversion run. FakeToolSource stages a temporary folder holding copies of
 * the fake tool program under each tool's file name, a small plug-in file, and a zip archive built
 * around a fake ebook-convert.exe, then serves those files by resource id. The recording progress
 * bar and pointer keep every value they are given. FakeConversionHost sends its destination, busy
 * state, messages and yields into public fields that a test sets up and reads back. fakeFinishBook
 * and fakeBookCheck fail only when a marker text appears in the book's bytes, and
 * conversionTreeEntries lists a folder so two trees can be compared.
 */
#include "support/conversionfakes.h"

#include "convert/runoutcome.h"

#include "platform/yield.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace {

bool copyExecutable(const QString &from, const QString &to)
{
    // setPermissions sets exactly this set, owner read, write and execute, so the copy can be
    // started as a tool.
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString fakeToolProgram()
{
    // The macro is a string literal joined to the relative path at compile time.
    return QStringLiteral(QUARVEL_APP_DIR "/../tests/helpers/conv_faketool");
}

FakeToolSource::FakeToolSource()
{
    using namespace ToolResource;
    // stagedPath() finds a file by adding its relative path here to the stage folder, so these
    // paths must match the files written below.
    m_files = {
        { ConverterArchive, QStringLiteral("calibre.zip"), QStringLiteral("converter archive"), false },
        { DjVuConvert, QStringLiteral("DjVuConvert.exe"), QStringLiteral("image converter"), true },
        { DjVuPlugin, QStringLiteral("Plugins/DjVu.dll"), QStringLiteral("reader plug-in"), false },
        { Tiff2Pdf, QStringLiteral("tiff2pdf.exe"), QStringLiteral("TIFF to PDF"), true },
    };
    // If the temporary folder could not be made, m_valid stays false and nothing is staged.
    if (!m_stage.isValid())
        return;
    const QString stage = m_stage.path();
    QDir().mkpath(stage + QStringLiteral("/Plugins"));
    QDir().mkpath(stage + QStringLiteral("/tree"));
    QFile plugin(stage + QStringLiteral("/Plugins/DjVu.dll"));
    // The plug-in counts as written only if the file opened and at least one byte went out.
    const bool pluginWritten = plugin.open(QIODevice::WriteOnly) && plugin.write("fake plug-in") > 0;
    plugin.close();
    // The && chain stops at the first failed copy.
    const bool copied = copyExecutable(fakeToolProgram(), stage + QStringLiteral("/DjVuConvert.exe"))
        && copyExecutable(fakeToolProgram(), stage + QStringLiteral("/tiff2pdf.exe"))
        && copyExecutable(fakeToolProgram(), stage + QStringLiteral("/tree/ebook-convert.exe"));
    // zip runs inside tree with "." so entry names are relative and ebook-convert.exe sits at the
    // archive root. The archive is written one level up, outside the folder being zipped.
    QProcess zip;
    zip.setWorkingDirectory(stage + QStringLiteral("/tree"));
    zip.start(QStringLiteral("zip"),
        { QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-X"), stage + QStringLiteral("/calibre.zip"),
            QStringLiteral(".") });
    // waitForFinished() uses its default timeout. A zip that failed to start, timed out or exited
    // non-zero leaves the source invalid.
    m_valid = pluginWritten && copied && zip.waitForFinished() && zip.exitCode() == 0;
}

QString FakeToolSource::stagedPath(int resourceId) const
{
    // A linear search where the first entry with the id wins. An unknown id gives an empty path.
    for (const ToolFile &file : m_files) {
        if (file.resourceId == resourceId)
            return m_stage.path() + u'/' + file.relativePath;
    }
    return {};
}

std::unique_ptr<QIODevice> FakeToolSource::open(int resourceId) const
{
    const QString path = stagedPath(resourceId);
    // Ids listed in missing are refused even though their file is staged, so a test can act out an
    // absent resource.
    if (path.isEmpty() || missing.contains(resourceId))
        return nullptr;
    auto device = std::make_unique<QFile>(path);
    if (!device->open(QIODevice::ReadOnly))
        return nullptr;
    return device;
}

QByteArray FakeToolSource::contents(int resourceId) const
{
    QFile file(stagedPath(resourceId));
    // An unknown id or an unreadable file gives an empty array, which looks the same as an empty
    // file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RecordingProgressBar::setValue(int value)
{
    m_value = value;
    values << value;
}

void RecordingProgressBar::setText(const QString &text)
{
    m_text = text;
    texts << text;
}

void RecordingPointer::setPointer(Pointer pointer)
{
    m_pointer = pointer;
    history << pointer;
}

// dialogsState is declared before reporter, so it is already built when reporter receives it.
FakeConversionHost::FakeConversionHost()
    : reporter(dialogsState, QStringLiteral("support@example.org"))
{
}

Destination FakeConversionHost::destination() const
{
    Destination destination;
    destination.folder = folderText;
    // option1 wins over option2. With both false, the rule keeps Destination's default.
    if (option1)
        destination.rule = Destination::Rule::IntoFolder;
    else if (option2)
        destination.rule = Destination::Rule::BesideSource;
    return destination;
}

void FakeConversionHost::setBusy(bool busy)
{
    // Each call is appended to the pointer's history, so a test sees the hourglass and the restore
    // in order.
    windowPointerState.setPointer(busy ? Pointer::Hourglass : Pointer::Default);
}

void FakeConversionHost::showOutcome(const RunOutcome &outcome)
{
    dialogsState.message(outcome.doneMessage());
}

void FakeConversionHost::yield()
{
    // The counter and the hook run before the event loop gets its turn, so a hook can change host
    // state in the middle of a run.
    ++yields;
    if (onYield)
        onYield();
    yieldToEventLoop();
}

QStringList conversionTreeEntries(const QString &folder)
{
    QStringList entries;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QString relative = QDir(folder).relativeFilePath(info.filePath());
        // Symbolic links to folders get no trailing slash. Without FollowSymlinks the iterator
        // does not descend into them.
        if (info.isDir() && !info.isSymLink())
            relative += u'/';
        entries << relative;
    }
    // Sorting makes the listing independent of iteration order.
    entries.sort();
    return entries;
}

Result<> fakeFinishBook(const QString &bookPath, BookFormat, const CalibreBookChanges &)
{
    QFile book(bookPath);
    // The marker may sit anywhere in the file. The failure text is fixed.
    if (book.open(QIODevice::ReadOnly) && book.readAll().contains("CALIBRE-PICTURES"))
        return Failure { QStringLiteral("page 1 is 600x800 pixels in the book, 300x400 as encoded") };
    return {};
}

Result<> fakeBookCheck(const QString &bookPath, BookFormat, int expectedPages)
{
    QFile book(bookPath);
    if (!book.open(QIODevice::ReadOnly))
        return Failure { QStringLiteral("the book cannot be read") };
    if (book.readAll().contains("SHORT-BOOK"))
        return Failure {
            // For example, 10 expected pages gives "it has 9 of 10".
            QStringLiteral("the book lost pages (it has %1 of %2)").arg(expectedPages - 1).arg(expectedPages)
        };
    return {};
}

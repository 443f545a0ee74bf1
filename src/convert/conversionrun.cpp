#include "convert/conversionrun.h"

#include "app/errorreport.h"
#include "app/errortrap.h"
#include "app/windowpointer.h"
#include "convert/cleanup.h"
#include "convert/conversionhost.h"
#include "convert/deployment.h"
#include "convert/naming.h"
#include "convert/progressbar.h"
#include "convert/resultfile.h"
#include "convert/runandwait.h"
#include "convert/runningtools.h"
#include "convert/toolsource.h"
#include "input/filelist.h"
#include "platform/dialogs.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/workfolder.h"

#include <QEventLoop>
#include <QTimer>

namespace {

const QString ImageConverterName = QStringLiteral("DjVuConvert.exe");
const QString ProcessingText = QStringLiteral("Please wait patiently.. Processing: ");
const QString IdleBarText = QStringLiteral("Progress Bar");

// Between two looks at the process table: short enough not to slow the run,
// long enough not to spin the processor.
constexpr int ProcessPollMs = 20;

void waitBriefly()
{
    QEventLoop loop;
    QTimer::singleShot(ProcessPollMs, &loop, &QEventLoop::quit);
    loop.exec();
}

QString pathKey(const QString &path)
{
    return nativePathStyle() == PathStyle::Windows ? path.toLower() : path;
}

} // namespace

ConversionRun::ConversionRun(ConversionHost &host)
    : ConversionRun(host, embeddedToolSource())
{
}

ConversionRun::ConversionRun(ConversionHost &host, const ToolSource &tools)
    : m_host(host)
    , m_tools(tools)
{
}

void ConversionRun::run()
{
    if (m_converting)
        return;
    m_converting = true;
    m_cancelled = false;
    m_outcome.reset();
    m_writtenOutputs.clear();
    m_workFolder.clear();
    ErrorTrap trap(m_host.errorReporter(), TrapLocation::PushButton2);

    if (inputsAccepted(trap)) {
        trap.step(108, [&] { m_host.windowPointer().setPointer(Pointer::Hourglass); });
        // Without a safe work folder nothing is deployed, run or removed.
        trap.step(110, [&] { m_workFolder = workFolder(); });
        if (!m_workFolder.isEmpty())
            deployToolSet(trap, m_tools, m_workFolder);
        int itemCount = 0;
        trap.step(156, [&] { itemCount = m_host.fileList().count(); });
        for (int position = 1; position <= itemCount && !m_cancelled; ++position)
            convertItem(trap, position);
        if (!m_workFolder.isEmpty())
            removeToolSet(trap, m_tools, m_workFolder);
        finish(trap);
    }
    m_converting = false;
}

void ConversionRun::cancel()
{
    if (!m_converting)
        return;
    m_cancelled = true;
    RunningTools::terminateAll();
}

bool ConversionRun::inputsAccepted(ErrorTrap &trap)
{
    if (trap.test(104, [&] { return m_host.fileList().count() == 0; })) {
        trap.step(104, [&] { m_host.dialogs().message(QStringLiteral("No files added.")); });
        return false;
    }
    if (trap.test(106, [&] { return !(FolderExists(m_host.outputFolderText()) || m_host.isOption2Selected()); })) {
        trap.step(106,
            [&] { m_host.dialogs().message(QStringLiteral("Folder does not exist. Please select another folder.")); });
        return false;
    }
    return true;
}

void ConversionRun::convertItem(ErrorTrap &trap, int position)
{
    trap.step(158, [&] { m_host.yield(); });
    trap.step(160, [&] { m_host.windowPointer().setPointer(Pointer::Hourglass); });
    Item item;
    if (!readItem(trap, position, item))
        return;
    if (item.output.isEmpty() || m_workFolder.isEmpty()) {
        m_outcome.addFailed(FileNameOf(item.source));
        return;
    }
    runTools(trap, item);
    finishItem(trap, item);
}

// Steps 166 to 192. False when the position is gone because the list shrank
// during the run; such a position is skipped, not converted with stale paths.
bool ConversionRun::readItem(ErrorTrap &trap, int position, Item &item)
{
    FileList &list = m_host.fileList();
    ProgressBar &bar = m_host.progressBar();
    bool present = false;
    trap.step(166, [&] {
        present = position <= list.count();
        if (present)
            item.source = list.itemText(position);
    });
    if (!present)
        return false;
    trap.step(168, [&] { bar.setValue(qRound(double(position) / list.count() * 100)); });
    trap.step(172, [&] { bar.setText(ProcessingText + FileNameOf(item.source)); });
    trap.step(174, [&] { m_host.yield(); });

    QString baseName;
    trap.step(176, [&] { baseName = StripExtension(FileNameOf(item.source)); });
    trap.step(178, [&] {
        if (m_host.isOption1Selected())
            item.output = outputPathInFolder(m_host.outputFolderText(), baseName);
    });
    trap.step(180, [&] {
        if (item.output.isEmpty() && m_host.isOption2Selected())
            item.output = outputPathBesideSource(item.source, baseName);
    });
    if (item.output.isEmpty() || m_workFolder.isEmpty())
        return true;
    trap.step(183, [&] { item.output = freeOutputPath(item.output); });
    trap.step(184, [&] { item.result = temporaryResultPath(item.output); });
    const QString intermediate = m_workFolder + separatorText() + baseName;
    trap.step(186, [&] { item.pdf = intermediate + QStringLiteral(".pdf"); });
    trap.step(188, [&] { DeleteFileQuiet(item.pdf); });
    trap.step(190, [&] { item.tiff = intermediate + QStringLiteral(".tif"); });
    trap.step(192, [&] { DeleteFileQuiet(item.tiff); });
    return true;
}

// Steps 194 to 232: each tool runs only when the one before left its file.
void ConversionRun::runTools(ErrorTrap &trap, const Item &item)
{
    const QString tools = m_workFolder + separatorText();
    runTool(trap, 202, tools + ImageConverterName,
        { item.source, QStringLiteral("/silent"), QStringLiteral("/convert=") + item.tiff });
    waitForImageConverter(trap);
    if (!m_cancelled && trap.test(210, [&] { return isToolOutput(item.tiff); })) {
        runTool(trap, 218, tools + QStringLiteral("tiff2pdf.exe"), { item.tiff, QStringLiteral("-o"), item.pdf });
        trap.step(220, [&] { DeleteFileQuiet(item.tiff); });
    }
    if (!m_cancelled && trap.test(222, [&] { return isToolOutput(item.pdf); })) {
        runTool(
            trap, 230, toolPath(m_workFolder, QStringLiteral("calibre/ebook-convert.exe")), { item.pdf, item.result });
        trap.step(232, [&] { DeleteFileQuiet(item.pdf); });
    }
}

void ConversionRun::runTool(ErrorTrap &trap, int line, const QString &program, const QStringList &arguments)
{
    trap.step(line, [&] {
        if (m_cancelled)
            return;
        ProgressBar &bar = m_host.progressBar();
        RunAndWait(ToolCommand { program, arguments }, WindowStyle::Hidden, &bar, bar.text(), bar.value(),
            m_host.fileList().count());
    });
}

// The image converter may hand its work to a process of the same name; the
// next tool needs the finished TIFF, so wait until none of them runs.
void ConversionRun::waitForImageConverter(ErrorTrap &trap)
{
    while (!m_cancelled && trap.test(204, [] { return IsProcessRunning(ImageConverterName); })) {
        trap.step(206, [&] {
            m_host.yield();
            waitBriefly();
        });
    }
}

// The new result takes the output's place only when it exists, and then
// counts as converted; whatever is left of it, and of the intermediates, goes.
void ConversionRun::finishItem(ErrorTrap &trap, const Item &item)
{
    bool converted = false;
    trap.step(233, [&] { converted = !m_cancelled && replaceWithResult(item.result, item.output); });
    trap.step(235, [&] {
        DeleteFileQuiet(item.result);
        DeleteFileQuiet(item.tiff);
        DeleteFileQuiet(item.pdf);
    });
    if (m_cancelled)
        return;
    if (converted) {
        m_writtenOutputs.insert(pathKey(item.output));
        m_outcome.addConverted();
    } else {
        m_outcome.addFailed(FileNameOf(item.source));
    }
}

// A later item of the same run never replaces what an earlier one produced:
// it gets "name (2).mobi", "name (3).mobi" and so on.
QString ConversionRun::freeOutputPath(const QString &outputPath) const
{
    if (!m_writtenOutputs.contains(pathKey(outputPath)))
        return outputPath;
    const QString stem = outputPath.chopped(QStringLiteral(".mobi").size());
    for (int number = 2;; ++number) {
        const QString candidate = stem + QStringLiteral(" (%1).mobi").arg(number);
        if (!m_writtenOutputs.contains(pathKey(candidate)))
            return candidate;
    }
}

void ConversionRun::finish(ErrorTrap &trap)
{
    ProgressBar &bar = m_host.progressBar();
    trap.step(254, [&] { m_host.windowPointer().setPointer(Pointer::Default); });
    trap.step(256, [&] { bar.setValue(0); });
    trap.step(258, [&] { bar.setText(IdleBarText); });
    if (!m_cancelled)
        trap.step(260, [&] { m_host.dialogs().message(m_outcome.doneMessage()); });
}

/*
 * Writes the embedded tool files into a work folder, unpacks the e-book converter archive into its
 * own cleared subfolder, and later removes both again, each step run under the ErrorTrap with its
 * own step number. deployToolSet reads each file's resource from the ToolSource, makes the file's
 * parent folder when its relative path has one, then writes it with WriteResourceFile.
 * WriteResourceFile keeps a byte-identical regular file and otherwise clears the path and writes
 * afresh with owner-only permissions. Once every file is in place, the archive (itself one of the
 * tool files) is unpacked with cUnzip and deleted. removeToolSet removes the unpacked tree first,
 * then every other written file.
 */
#include "convert/deployment.h"

#include "base/errortrap.h"
#include "convert/cleanup.h"
#include "convert/toolsource.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"
#include "platform/yield.h"
#include "unzip/cunzip.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

namespace {

// Reads and comparisons go in 64 KiB pieces, so neither a resource nor a file on disk is held
// whole in memory.
constexpr qint64 ChunkSize = 64 * 1024;
// The error number readResource raises when the tool source cannot supply an open device for an
// id.
constexpr int ResourceNotFound = 326;

// The subfolder of the work folder that receives the unpacked converter; removeToolSet deletes the
// same tree.
const QString ArchiveFolder = QStringLiteral("calibre");

RuntimeError accessError()
{
    return RuntimeError(ErrorNumber::PathFileAccessError, QStringLiteral("Path/File access error"));
}

std::unique_ptr<QIODevice> readResource(const ToolSource &tools, int id)
{
    std::unique_ptr<QIODevice> resource = tools.open(id);
    // A null device, or a closed one that will not open for reading, raises ResourceNotFound with
    // the id in its message, so a returned device is always open.
    if (!resource || (!resource->isOpen() && !resource->open(QIODevice::ReadOnly)))
        throw RuntimeError(ResourceNotFound, QStringLiteral("Resource with this identifier was not found: %1").arg(id));
    return resource;
}

bool isLink(const QString &path)
{
    const std::optional<int> attributes = readFileAttributes(path);
    // A path counts as a link only when its attributes carry the reparse-point flag; a path whose
    // attributes cannot be read is not a link.
    return attributes && (*attributes & FileAttribute::ReparsePoint);
}

// Makes room for a fresh copy: a link or a stale file goes, a folder stays
// and makes the write fail.
void clearPath(const QString &path)
{
    const std::optional<int> attributes = readFileAttributes(path);
    // Unreadable attributes mean nothing stands at the path, so there is nothing to clear.
    if (!attributes)
        return;
    // A real folder raises the access error instead of being deleted; a link to a folder carries
    // both flags and is deleted like a file.
    if ((*attributes & FileAttribute::Directory) && !(*attributes & FileAttribute::ReparsePoint))
        throw accessError();
    ForceDeleteFile(path);
}

void streamInto(QIODevice &resource, QFile &target)
{
    // The rewind matters because fileMatchesResource may already have read the resource to its
    // end.
    resource.reset();
    QByteArray chunk;
    while (!(chunk = resource.read(ChunkSize)).isEmpty()) {
        // A short write raises the access error; the loop ends at the first empty read.
        if (target.write(chunk) != chunk.size())
            throw accessError();
    }
    if (!target.flush())
        throw accessError();
}

void ensureFolder(const QString &folder)
{
    // A link where the folder should be is deleted first, so tool files are never written through
    // it into another place; an existing real folder is kept as it is.
    if (isLink(folder))
        ForceDeleteFile(folder);
    if (!FolderExists(folder) && !QDir().mkdir(folder))
        throw accessError();
}

// Unpacks the converter archive into a fresh tree: a tree left by an
// interrupted run may be incomplete, and its files are not ours to trust.
void clearArchiveFolder(const QString &folder)
{
    // A link is deleted as itself and not followed, so the tree it points to is left alone; a real
    // folder goes with all its contents.
    if (isLink(folder))
        ForceDeleteFile(folder);
    else
        RemoveFolderTree(folder);
}

QString archivePath(const ToolSource &tools, const QString &workFolder)
{
    for (const ToolFile &tool : tools.files()) {
        if (tool.resourceId == ToolResource::ConverterArchive)
            return toolPath(workFolder, tool.relativePath);
    }
    // Empty when no tool file carries the archive's resource id; step 144 then hands the unzipper
    // an empty path.
    return {};
}

} // namespace

QString toolPath(const QString &workFolder, const QString &relativePath)
{
    // toNativeSeparators turns the forward slashes used in the tools' relative paths into the
    // platform's own.
    return workFolder + separatorText() + QDir::toNativeSeparators(relativePath);
}

bool fileMatchesResource(const QString &path, QIODevice &resource)
{
    const std::optional<int> attributes = readFileAttributes(path);
    // Folders and links never match, so even a link to an identical file is replaced.
    if (!attributes || (*attributes & (FileAttribute::Directory | FileAttribute::ReparsePoint)))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A random-access resource is rejected at once on a size mismatch; a sequential one has no
    // dependable size, so only the byte comparison decides.
    if (!resource.isSequential() && file.size() != resource.size())
        return false;
    resource.reset();
    while (true) {
        const QByteArray expected = resource.read(ChunkSize);
        const QByteArray actual = file.read(ChunkSize);
        // Both sides are read in equal pieces: the first differing pair answers false, and two
        // empty pieces together mean both ended at the same byte.
        if (expected != actual)
            return false;
        if (expected.isEmpty())
            return true;
    }
}

void WriteResourceFile(QIODevice &resource, const QString &path, bool executable)
{
    yieldToEventLoop();
    // An identical file already at the path is left untouched, so a repeated deployment rewrites
    // nothing.
    if (fileMatchesResource(path, resource))
        return;
    clearPath(path);
    QFile target(path);
    // NewOnly refuses whatever appeared at the path since it was cleared.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw accessError();
    try {
        streamInto(resource, target);
    } catch (const RuntimeError &) {
        // The partly written file is removed before the error goes on, so no half-written tool
        // stays at the path.
        target.remove();
        throw;
    }
    target.close();
    // The permissions replace the file's old ones: owner read and write, plus owner execute for
    // executable tools.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    if (!target.setPermissions(permissions))
        throw accessError();
}

bool deployToolSet(ErrorTrap &trap, const ToolSource &tools, const QString &workFolder)
{
    bool deployed = true;
    // Each step's outcome is folded into deployed, so a single failure makes the result false
    // while the later steps are still attempted.
    const auto step = [&](int number, const std::function<void()> &action) { deployed &= trap.step(number, action); };
    for (const ToolFile &tool : tools.files()) {
        const ToolSteps steps = toolSteps(tool.resourceId);
        std::unique_ptr<QIODevice> resource;
        // After a failed read, resource stays null and the write step below writes nothing for
        // that file.
        step(steps.read, [&] { resource = readResource(tools, tool.resourceId); });
        const QString path = toolPath(workFolder, tool.relativePath);
        // Only the last level of the parent folder is created, since QDir::mkdir makes no
        // intermediate folders; for example, "a/b/c.dll" ensures "a/b".
        if (tool.relativePath.contains(u'/'))
            step(steps.folder, [&] { ensureFolder(toolPath(workFolder, tool.relativePath.section(u'/', 0, -2))); });
        step(steps.write, [&] {
            if (resource)
                WriteResourceFile(*resource, path, tool.executable);
        });
    }

    const QString archive = archivePath(tools, workFolder);
    step(140, [] { QDir::setCurrent(applicationFolder()); });
    cUnzip unzip;
    step(144, [&] { unzip.setZipFile(archive); });
    step(146, [&] { unzip.setUseFolderNames(true); });
    // Without its own folder the archive would land in the current folder.
    const bool folderSet = trap.step(148, [&] {
        const QString folder = toolPath(workFolder, ArchiveFolder);
        clearArchiveFolder(folder);
        unzip.setUnzipFolder(folder);
    });
    deployed &= folderSet;
    // Unpacking runs only when the folder was cleared and set, so the archive never lands in the
    // current folder.
    if (folderSet)
        step(150, [&] {
            if (!unzip.Unzip())
                throw RuntimeError(
                    ErrorNumber::PathFileAccessError, QStringLiteral("The e-book converter could not be unpacked"));
        });
    // The archive is deleted whether or not unpacking worked.
    step(152, [&] { DeleteFileQuiet(archive); });
    return deployed;
}

void removeToolSet(ErrorTrap &trap, const ToolSource &tools, const QString &workFolder)
{
    trap.step(236, [] { yieldToEventLoop(); });
    trap.step(238, [&] { RemoveFolderTree(toolPath(workFolder, ArchiveFolder)); });
    trap.step(240, [] { yieldToEventLoop(); });
    // The archive is skipped because deployToolSet already deleted it after unpacking.
    for (const ToolFile &tool : tools.files()) {
        if (tool.resourceId == ToolResource::ConverterArchive)
            continue;
        trap.step(toolSteps(tool.resourceId).remove, [&] { DeleteFileQuiet(toolPath(workFolder, tool.relativePath)); });
    }
}

#include "input/getsubdirectories.h"

#include "base/errorreport.h"
#include "base/errortrap.h"
#include "input/folderentries.h"
#include "input/hasunsafenamechars.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"
#include "platform/yield.h"

#include <QDir>
#include <QFile>
#include <QSet>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#endif

namespace {
constexpr qsizetype MaxPathLength = 260;
constexpr int HiddenSystemFolder = FileAttribute::Directory | FileAttribute::System | FileAttribute::Hidden;
constexpr int HiddenSystemLink = HiddenSystemFolder | FileAttribute::ReparsePoint;

bool isRoot(const QString &folder)
{
    return QDir(folder).isRoot();
}

// Without its trailing separator, so a link is seen as the link it is.
QString withoutTrailingSeparator(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(pathSeparator()))
        path.chop(1);
    return path;
}

// Only Windows marks folders as system folders; elsewhere the attribute read
// could never refuse one and would only cost a lookup per folder and level.
constexpr bool HasSystemFolders = nativePathStyle() == PathStyle::Windows;

bool mayEnter(const QString &folder)
{
    if (!HasSystemFolders || isRoot(folder))
        return true;
    const int attributes = GetAttr(withoutTrailingSeparator(folder));
    return attributes != HiddenSystemFolder && attributes != HiddenSystemLink;
}

bool isListableName(const QString &name)
{
    return name.size() < MaxPathLength && !HasUnsafeNameChars(name) && !name.contains(u'?')
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// What one scan carries from level to level.
struct ScanState {
    // A link can lead back to a folder the scan has entered already (a link to
    // a parent, or "/proc/<pid>/root" leading to "/"); where a folder holds
    // several such links the paths multiply at every level, and the path-length
    // limit alone would not end the scan in any useful time. So each folder is
    // entered once per scan, under the first path that reaches it.
    QSet<FolderIdentity> entered;
    // The scan yields several times for every folder; pacing keeps the
    // window as lively at a fraction of the cost.
    PacedYield yield;
    // Folders this scan has found to exist, so that a folder is looked up
    // once and not again when it moves into the list a level up.
    QSet<QString> existing;
    // Where folders that could not be read are named, when the caller asks.
    QStringList *unopened = nullptr;
};

// A folder found in a folder that can be listed but not entered: it is
// there, only out of reach.
bool isOutOfReach(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return false;
#else
    struct stat info { };
    return ::stat(QFile::encodeName(withoutTrailingSeparator(folder)).constData(), &info) != 0 && errno == EACCES;
#endif
}

bool folderExists(const ScannedFolder &opened, const QString &folder, ScanState &state)
{
    if (!opened.exists()) {
        if (state.unopened && isOutOfReach(folder))
            state.unopened->append(folder);
        return false;
    }
    state.existing.insert(folder);
    return true;
}

// A folder that has gone since it was found adds no files either way, as
// listing its files then fails; so the scan finds the same files without the
// second lookup. One that was missing is looked up again.
bool stillExists(const QString &folder, const ScanState &state)
{
    return state.existing.contains(folder) || FolderExists(folder);
}

bool isFirstEntry(const std::optional<FolderIdentity> &identity, QSet<FolderIdentity> &entered)
{
    if (!identity)
        return true;
    if (entered.contains(*identity))
        return false;
    entered.insert(*identity);
    return true;
}

// Errors here are not reported: a folder that is unreadable or gone is
// dropped from the list, as is one entered before under another path; any
// other error leaves what was found so far.
void collectSubfolders(
    ScannedFolder &opened, const QString &folder, QStringList &folders, QStringList &found, ScanState &state)
{
    try {
        std::optional<FolderIdentity> identity;
        const QStringList names = opened.entries(EntryKind::Folder, &identity);
        if (!isFirstEntry(identity, state.entered)) {
            folders.removeOne(folder);
            return;
        }
        for (const QString &name : names) {
            state.yield();
            if (isListableName(name))
                found.append(folder + name + pathSeparator());
        }
    } catch (const RuntimeError &error) {
        if (error.number() == ErrorNumber::PermissionDenied || error.number() == ErrorNumber::PathNotFound)
            folders.removeOne(folder);
        if (error.number() == ErrorNumber::PermissionDenied && state.unopened)
            state.unopened->append(folder);
    } catch (const std::exception &) {
    }
}

// One level of the scan; answers how many folders it appended.
qsizetype scanLevel(QStringList &folders, bool recurse, ErrorReporter &reporter, ScanState &state)
{
    ErrorTrap trap(reporter, TrapLocation::GetSubDirectories2016);
    QStringList found;
    const QStringList level = folders;
    for (const QString &folder : level) {
        if (isClosing())
            return 0;
        ScannedFolder opened(folder);
        if (!trap.test(102, [&] { return folderExists(opened, folder, state); }))
            continue;
        if (!trap.test(104, [&] { return folder.size() < MaxPathLength; }))
            continue;
        trap.step(106, [&] { state.yield(); });
        if (!trap.test(108, [&] { return mayEnter(folder); }))
            continue;
        collectSubfolders(opened, folder, folders, found, state);
    }
    qsizetype deeper = 0;
    if (isClosing())
        return 0;
    if (recurse && !found.isEmpty())
        trap.step(110, [&] { deeper = scanLevel(found, true, reporter, state); });

    // The deeper levels were checked on their way into the list; checking
    // them again at every level above would cost a tree depth's worth of
    // lookups per folder and give the same answers.
    const qsizetype ownCount = found.size() - deeper;
    const qsizetype before = folders.size();
    for (qsizetype index = 0; index < found.size(); ++index) {
        const QString &folder = found.at(index);
        if (index >= ownCount) {
            folders.append(folder);
            continue;
        }
        if (!trap.test(112, [&] { return stillExists(folder, state); }))
            continue;
        trap.step(114, [&] { state.yield(); });
        if (trap.test(116, [&] { return mayEnter(folder); }))
            folders.append(folder);
    }
    return folders.size() - before;
}
} // namespace

void GetSubDirectories2016(QStringList &folders, bool recurse, ErrorReporter &reporter, QStringList *unopened)
{
    ScanState state;
    state.unopened = unopened;
    scanLevel(folders, recurse, reporter, state);
}

/*
 * Records and restores the list of sample files. CaptureSamples lists the "Samples" folder beside
 * the application, joins the full paths with '|', scrambles the text and writes it to the Snapshot
 * setting. LoadSamples reads that setting back, appends each recorded path that exists and is not
 * yet listed, then asks whether to open the folder. The setting is the only state the two share,
 * so LoadSamples has nothing to add until CaptureSamples has run.
 */
#include "app/samples.h"

#include "base/scramble.h"
#include "base/settings.h"
#include "input/filelist.h"
#include "input/listfiles.h"
#include "platform/desktopshell.h"
#include "platform/dialogs.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"

#include <QStringList>

namespace {
const QString OpenFolderQuestion
    = QStringLiteral("Would you like this software to open the folder where these sample files are stored "
                     "(so that you can view them before working with them)?");

QString sampleFolder(const QString &applicationFolder)
{
    return applicationFolder + separatorText() + QStringLiteral("Samples");
}

// The stored list is scrambled over the UTF-8 bytes of the paths, so every
// code stays within 1 to 255 whatever the paths hold.
QString scrambledForStore(const QString &plain)
{
    // The Latin-1 round trip keeps each byte the scramble gives as one character, which
    // unscrambledFromStore turns back with toLatin1.
    return QString::fromLatin1(ScrambleText(plain.toUtf8(), SampleKey));
}

QString unscrambledFromStore(const QString &stored)
{
    return QString::fromUtf8(UnscrambleText(stored.toLatin1(), SampleKey));
}
} // namespace

void CaptureSamples(SettingsStore &settings, const QString &applicationFolder)
{
    const QString folder = sampleFolder(applicationFolder);
    QStringList paths;
    for (const QString &name : ListFiles(folder, QStringLiteral("*.*")))
        paths << folder + separatorText() + name;
    // LoadSamples splits on the same '|', so the order of files is kept.
    Settings::Snapshot.write(settings, scrambledForStore(paths.join(u'|')));
}

void LoadSamples(
    FileList &list, Dialogs &dialogs, DesktopShell &shell, SettingsStore &settings, const QString &applicationFolder)
{
    const QString recorded = unscrambledFromStore(Settings::Snapshot.read(settings));
    for (const QString &path : recorded.split(u'|')) {
        // IsInList scans the whole list for each recorded path, so a path listed twice in the
        // setting is added once.
        if (PathExists(path) && !IsInList(list, path))
            list.append(path);
    }
    if (dialogs.question(OpenFolderQuestion))
        shell.openFolder(sampleFolder(applicationFolder) + separatorText());
}

bool IsInList(const FileList &list, const QString &path)
{
    // Positions run from 1 to count() inclusive, the numbering itemText takes.
    for (int position = 1; position <= list.count(); ++position) {
        if (list.itemText(position) == path)
            return true;
    }
    return false;
}

#include "app/startupdocuments.h"

#include "input/filelist.h"
#include "input/folderfiles.h"
#include "input/getsubdirectories.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

void AddStartupDocuments(FileList &list, const QStringList &arguments, ErrorReporter &reporter)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument.isEmpty() || (argument.startsWith(u'-') && !PathExists(argument)))
            continue;
        const QString path = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));
        if (!FolderExists(path)) {
            list.append(path);
            continue;
        }
        QStringList folders { path.endsWith(pathSeparator()) ? path : path + pathSeparator() };
        QStringList unopened;
        GetSubDirectories2016(folders, true, reporter, &unopened);
        AppendFolderFiles(list, folders, QStringLiteral("*.djvu"), unopened);
    }
}

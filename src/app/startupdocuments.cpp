/*
 * Turns command-line arguments into document paths. AddStartupDocuments skips the program name,
 * empty arguments and unclaimed options. It appends each remaining file path as given and expands
 * each folder into its DjVu files through the same folder walk as the Add All command.
 * ListedStartupDocuments runs the same code against PrintedList, which only gathers printable
 * lines, and returns them.
 */
#include "app/startupdocuments.h"

#include "base/printabletext.h"
#include "input/filelist.h"
#include "input/folderfiles.h"
#include "input/getsubdirectories.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"

#include <QDir>
#include <QFileInfo>

void AddStartupDocuments(FileList &list, const QStringList &arguments, ErrorReporter &reporter)
{
    for (const QString &argument : arguments.mid(1)) {
        // An argument such as "-notes.djvu" that exists on disk is kept as a document.
        if (argument.isEmpty() || (argument.startsWith(u'-') && !PathExists(argument)))
            continue;
        // For example, "../b.djvu" run from "/home/u/a" becomes "/home/u/b.djvu".
        const QString path = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));
        if (!FolderExists(path)) {
            list.append(path);
            continue;
        }
        // A path that already ends with the separator, such as a drive root, does not get a second
        // one.
        QStringList folders { path.endsWith(pathSeparator()) ? path : path + pathSeparator() };
        QStringList unopened;
        GetSubDirectories2016(folders, true, reporter, &unopened);
        AppendFolderDocuments(list, folders, unopened);
    }
}

namespace {

class PrintedList : public FileList {
public:
    QStringList lines;

    int count() const override { return int(lines.size()); }
    QString itemText(int position) const override
    {
        // Positions are 1-based, as IsInList counts them, and any other position throws.
        if (position < 1 || position > count())
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return lines.at(position - 1);
    }
    void append(const QString &path) override { lines.append(printableText(path)); }
};

} // namespace

QStringList ListedStartupDocuments(const QStringList &arguments, ErrorReporter &reporter)
{
    QStringList documents = arguments;
    // Index 0 is the program name, so only a later first "--list" is dropped.
    if (const qsizetype option = documents.indexOf(QStringLiteral("--list")); option > 0)
        documents.removeAt(option);
    PrintedList list;
    AddStartupDocuments(list, documents, reporter);
    return list.lines;
}

#include "batch/batchoptions.h"

#include "input/filelist.h"
#include "input/folderfiles.h"
#include "input/getsubdirectories.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Deployment moves the current folder, so every path the run gets is absolute.
QString absolute(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

QString batchUsage()
{
    return QStringLiteral("Usage: quarvel-convert [--out DIR] FILE-OR-FOLDER...\n"
                          "\n"
                          "Converts DjVu documents into MOBI e-books with Quarvel's tool chain.\n"
                          "\n"
                          "  FILE     a document, converted as given\n"
                          "  FOLDER   every *.djvu file in the folder and in all folders below it\n"
                          "  --out DIR, -o DIR\n"
                          "           write the e-books into DIR (it must exist); without it each\n"
                          "           e-book is written beside its source\n"
                          "  --help, -h\n"
                          "           show this text\n"
                          "  --version\n"
                          "           show the program's version\n"
                          "\n"
                          "An e-book named like its source with \".mobi\" replaces an older one only\n"
                          "when the new conversion succeeds. The exit status is 0 when every document\n"
                          "was converted, 1 when any could not be, 2 when nothing was converted because\n"
                          "of the command line (no documents, no such output folder).\n");
}

BatchOptions parseBatchOptions(const QStringList &arguments)
{
    BatchOptions options;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            options.help = true;
        } else if (!optionsEnded && argument == QLatin1String("--version")) {
            options.version = true;
        } else if (!optionsEnded && (argument == QLatin1String("--out") || argument == QLatin1String("-o"))) {
            if (++i == arguments.size()) {
                options.error = QStringLiteral("--out needs a folder");
                return options;
            }
            options.outputFolder = absolute(arguments.at(i)) + separatorText();
        } else if (!optionsEnded && argument.startsWith(QLatin1String("--out="))) {
            options.outputFolder = absolute(argument.mid(6)) + separatorText();
        } else if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            options.error = QStringLiteral("unknown option %1").arg(argument);
            return options;
        } else {
            options.inputs << absolute(argument);
        }
    }
    return options;
}

void collectDocuments(const QStringList &inputs, FileList &list, ErrorReporter &reporter)
{
    for (const QString &input : inputs) {
        if (!FolderExists(input)) {
            list.append(input);
            continue;
        }
        QStringList folders { input.endsWith(pathSeparator()) ? input : input + pathSeparator() };
        GetSubDirectories2016(folders, true, reporter);
        AppendFolderFiles(list, folders, QStringLiteral("*.djvu"));
    }
}

// Runs the Add All scan of one folder headless, as the window would after
// the folder was chosen: the folder tree, then every DjVu file in it. Prints
// the number of files found and, with --list, the paths in list order.

#include "base/errorreport.h"
#include "input/filelist.h"
#include "input/folderfiles.h"
#include "input/getsubdirectories.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
// Nobody is there to answer: an error report goes to standard error.
class ConsoleDialogs : public Dialogs {
public:
    void message(const QString &text) override { report(text); }
    bool question(const QString &text) override
    {
        report(text);
        return false;
    }
    void errorReport(const QString &text) override { report(text); }
    QString openFiles(const QString &, const QString &) override { return {}; }
    QString browseForFolder(const QString &, const QString &) override { return {}; }

private:
    static void report(const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

class PrintingFileList : public FileList {
public:
    explicit PrintingFileList(bool print)
        : m_print(print)
    {
    }
    int count() const override { return m_count; }
    QString itemText(int) const override { return {}; }
    void append(const QString &path) override
    {
        ++m_count;
        if (m_print)
            m_out << path << '\n';
    }

private:
    bool m_print;
    int m_count = 0;
    QTextStream m_out { stdout };
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool list = arguments.removeAll(QStringLiteral("--list")) > 0;
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: scanbench [--list] FOLDER\n");
        return 2;
    }
    ConsoleDialogs dialogs;
    ErrorReporter reporter(dialogs, QStringLiteral("bench"));
    PrintingFileList files(list);
    QStringList folders { arguments.first() + pathSeparator() };
    GetSubDirectories2016(folders, true, reporter);
    AppendFolderDocuments(files, folders);
    if (!list)
        std::printf("%d\n", files.count());
    return 0;
}

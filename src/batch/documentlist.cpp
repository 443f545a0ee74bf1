/*
 * Turns the command line's inputs into documents to convert and documents rejected up front,
 * keeping each path only once. Inputs with misnamed names are rejected first. A non-folder input
 * is checked as a file, and a folder is scanned with its subfolders, its finds are checked, and
 * the names the scan could not read are rejected. One Collector sees all of these, so whichever
 * path reaches it first decides whether it is kept or rejected.
 */
#include "batch/documentlist.h"

#include "base/documentcheck.h"
#include "batch/batchoptions.h"
#include "batch/misnameddocuments.h"
#include "input/filelist.h"
#include "input/folderfiles.h"
#include "input/getsubdirectories.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"

#include <QFileInfo>
#include <QSet>

namespace {

const QString BadName = QStringLiteral("its name is not valid UTF-8");

class PathList : public FileList {
public:
    QStringList paths;

    int count() const override { return int(paths.size()); }
    // Positions count from 1; 0 or anything past count() throws.
    QString itemText(int position) const override
    {
        if (position < 1 || position > count())
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return paths.at(position - 1);
    }
    void append(const QString &path) override { paths.append(path); }
};

// One document named twice (as a file and inside a folder, or through a
// link) is converted once: its second book would only be a copy.
class Collector {
public:
    DocumentList list;

    void addDocument(const QString &path)
    {
        if (isNew(path))
            list.documents.append(path);
    }

    void reject(const QString &path, const QString &reason)
    {
        // Rejections share the seen set with documents, so a path already rejected is never taken
        // later, nor rejected twice.
        if (isNew(path))
            list.rejected.append({ .state = ItemReport::State::Failed, .source = path, .reason = reason });
    }

private:
    bool isNew(const QString &path)
    {
        // canonicalFilePath follows links and is empty for a missing file; the path as given is
        // then the key.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        QString key = canonical.isEmpty() ? path : canonical;
        if (nativePathStyle() == PathStyle::Windows)
            key = key.toLower();
        if (m_seen.contains(key))
            return false;
        m_seen.insert(key);
        return true;
    }

    QSet<QString> m_seen;
};

} // namespace

DocumentList collectDocuments(const BatchOptions &options, ErrorReporter &reporter)
{
    Collector collector;
    // Handled first, so these rejections lead the rejected list.
    for (const QString &input : options.misnamedInputs)
        collector.reject(input, BadName);
    for (const QString &input : options.inputs) {
        if (!FolderExists(input)) {
            if (const Result<> document = checkDocument(input))
                collector.addDocument(input);
            else
                collector.reject(input, document.reason());
            continue;
        }
        // Each folder is held with a trailing separator, the form the scans below take it in.
        QStringList folders { input.endsWith(pathSeparator()) ? input : input + pathSeparator() };
        QStringList unopened;
        GetSubDirectories2016(folders, true, reporter, &unopened);
        PathList found;
        AppendFolderDocuments(found, folders, unopened);
        // What the scan met but cannot take is named before the run, as a
        // file given by name is.
        for (const QString &path : std::as_const(found.paths)) {
            if (const Result<> document = checkDocument(path))
                collector.addDocument(path);
            else
                collector.reject(path, document.reason());
        }
        for (const MisnamedDocument &misnamed : findMisnamedDocuments(folders))
            collector.reject(misnamed.path, misnamed.reason);
    }
    return collector.list;
}

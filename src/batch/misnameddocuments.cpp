#include "batch/misnameddocuments.h"

#include "input/documentnames.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool isWellEncodedName(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

#ifdef Q_OS_WIN
QList<MisnamedDocument> findMisnamedDocuments(const QStringList &)
{
    return {};
}
#else
namespace {

const QString BadName = QStringLiteral("its name is not valid UTF-8");
const QString BadFolderName = QStringLiteral("the name of its folder is not valid UTF-8");

// Folders below a misnamed one are walked this deep at most.
constexpr int MaxDepth = 64;

// The folder scan's document names and its rule of leaving out names that
// start with "~"; the name's bytes read as Latin-1 keep its ASCII ending.
bool looksLikeDocumentName(QByteArrayView name)
{
    return !name.startsWith('~') && isDocumentName(QString::fromLatin1(name));
}

enum class Kind { Folder, File, Other };

// Links are followed to files, as the scan's probe follows them, but not to
// folders, so a walk never runs in a loop of links.
Kind kindOf(int folder, const dirent &entry)
{
    if (entry.d_type == DT_DIR)
        return Kind::Folder;
    if (entry.d_type == DT_REG)
        return Kind::File;
    struct stat info { };
    if (fstatat(folder, entry.d_name, &info, 0) != 0)
        return Kind::Other;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    if (!S_ISDIR(info.st_mode) || fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Other;
    return S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
}

bool isDotName(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

class Finder {
public:
    QList<MisnamedDocument> found;

    void look(const QString &folder)
    {
        const int descriptor = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0)
            lookIn(descriptor, folder);
    }

private:
    // The folder's entries with misnamed names; takes the descriptor.
    void lookIn(int descriptor, const QString &folder)
    {
        DIR *directory = fdopendir(descriptor);
        if (!directory) {
            close(descriptor);
            return;
        }
        while (const dirent *entry = readdir(directory)) {
            const QByteArray name(entry->d_name);
            if (isDotName(entry->d_name) || isWellEncodedName(name))
                continue;
            const QString path = folder + QFile::decodeName(name);
            switch (kindOf(dirfd(directory), *entry)) {
            case Kind::File:
                if (looksLikeDocumentName(name))
                    found.append({ path, BadName });
                break;
            case Kind::Folder:
                walk(dirfd(directory), entry->d_name, path + u'/', 1);
                break;
            case Kind::Other:
                break;
            }
        }
        closedir(directory);
    }

    // Every document below a misnamed folder is out of the scan's reach,
    // whatever its own name.
    void walk(int parent, const char *name, const QString &folder, int depth)
    {
        if (depth > MaxDepth)
            return;
        const int descriptor = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            return;
        DIR *directory = fdopendir(descriptor);
        if (!directory) {
            close(descriptor);
            return;
        }
        while (const dirent *entry = readdir(directory)) {
            if (isDotName(entry->d_name))
                continue;
            const QByteArray entryName(entry->d_name);
            const QString path = folder + QFile::decodeName(entryName);
            switch (kindOf(dirfd(directory), *entry)) {
            case Kind::File:
                if (looksLikeDocumentName(entryName))
                    found.append({ path, BadFolderName });
                break;
            case Kind::Folder:
                walk(dirfd(directory), entry->d_name, path + u'/', depth + 1);
                break;
            case Kind::Other:
                break;
            }
        }
        closedir(directory);
    }
};

} // namespace

QList<MisnamedDocument> findMisnamedDocuments(const QStringList &folders)
{
    Finder finder;
    for (const QString &folder : folders)
        finder.look(folder.endsWith(u'/') ? folder : folder + u'/');
    return finder.found;
}
#endif

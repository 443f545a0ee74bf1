#include "input/listfiles.h"

#include "input/isexistingfile.h"
#include "platform/paths.h"
#include "platform/yield.h"

#include <algorithm>

#ifdef Q_OS_WIN
#include "input/folderentries.h"
#include "platform/runtimeerror.h"
#else
#include <QFile>

#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#endif

namespace {
bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

// Greedy match with one backtrack point: the last "*" seen. The name is a
// QStringView, or the raw bytes of a name when name and pattern are ASCII.
template <typename Name, typename Same> bool matchWildcard(Name name, QStringView pattern, Same same)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern.at(p) == u'?' || same(pattern.at(p), name.at(n)))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

template <typename Name, typename Same> bool matchesWithExtensionRule(Name name, QStringView pattern, Same same)
{
    if (matchWildcard(name, pattern, same))
        return true;
    return pattern.endsWith(u".*") && std::find(name.begin(), name.end(), u'.') == name.end()
        && matchWildcard(name, pattern.chopped(2), same);
}

// A folder of many thousand entries takes long enough to read that the
// window must be let in between; false once the window is closing.
bool keepListing(PacedYield *pace)
{
    if (!pace)
        return true;
    (*pace)();
    return !isClosing();
}

#ifndef Q_OS_WIN
bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Most names are plain ASCII, where letter case folds as in ASCII; matching
// their bytes spares decoding every name of the folder.
bool matchesAscii(QByteArrayView name, QStringView pattern)
{
    const auto same = [](QChar p, char c) { return asciiLower(p.unicode()) == asciiLower(uchar(c)); };
    // The usual "*.djvu": what follows the one leading star has only to end
    // the name, which spares the backtracking at every character.
    const QStringView tail = pattern.mid(1);
    if (pattern.startsWith(u'*') && !tail.contains(u'*') && !tail.contains(u'?'))
        return name.size() >= tail.size() && std::equal(tail.begin(), tail.end(), name.end() - tail.size(), same);
    return matchesWithExtensionRule(name, pattern, same);
}

// The file is probed under the name it will be listed with: a name not
// valid in the file system's encoding does not lead back to its own bytes.
bool isReachable(int folder, const dirent &entry, const QString &name)
{
    const QByteArray native = QFile::encodeName(name);
    const unsigned char type
        = native == QByteArrayView(entry.d_name) ? entry.d_type : static_cast<unsigned char>(DT_UNKNOWN);
    return isExistingFileAt(folder, native.constData(), type);
}

// An entry the probe refused that is not a link to a folder: one whose
// target cannot be looked up counts, as it cannot be taken either.
bool isRefusedFile(int folder, const char *name)
{
    struct stat info { };
    return fstatat(folder, name, &info, 0) != 0 || !S_ISDIR(info.st_mode);
}

// Names that do not lead back to their bytes are the misnamed documents'
// business, named with their own reason.
bool isWellEncoded(QByteArrayView raw, const QString &name)
{
    return name.isNull() || QFile::encodeName(name) == raw;
}

// The name under which a listed entry joins the result, if it does; a name
// that matches but fails the probe goes to refused when that is given.
std::optional<QString> matchingFile(
    int folder, const dirent &entry, const QString &pattern, bool asciiPattern, QStringList *refused)
{
    const QByteArrayView raw(entry.d_name);
    const bool ascii = asciiPattern && isAscii(raw);
    const QString name = ascii ? QString() : QFile::decodeName(entry.d_name);
    if (ascii ? !matchesAscii(raw, pattern) : !MatchesWildcard(name, pattern))
        return std::nullopt;
    if (ascii ? isExistingFileAt(folder, entry.d_name, entry.d_type) : isReachable(folder, entry, name))
        return ascii ? QString::fromLatin1(raw) : name;
    if (refused && isWellEncoded(raw, name) && isRefusedFile(folder, entry.d_name))
        refused->append(ascii ? QString::fromLatin1(raw) : name);
    return std::nullopt;
}

// The whole of ListFiles after the separator rule: the folder is read once
// and each candidate probed relative to it.
QStringList listMatchingFiles(const QString &folder, const QString &pattern, PacedYield *pace, QStringList *refused)
{
    // An embedded NUL would make the system read a shorter, different path.
    if (folder.contains(QChar(u'\0')))
        return {};
    DIR *directory = opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return {};
    const bool asciiPattern = isAscii(pattern);
    QStringList names;
    while (keepListing(pace)) {
        const dirent *entry = readdir(directory);
        if (!entry)
            break;
        // Entries of unknown type are left to the probe, which refuses folders.
        if (entry->d_type == DT_DIR)
            continue;
        if (std::optional<QString> name = matchingFile(dirfd(directory), *entry, pattern, asciiPattern, refused))
            names.append(std::move(*name));
    }
    closedir(directory);
    return names;
}
#else
QStringList listMatchingFiles(const QString &folder, const QString &pattern, PacedYield *pace, QStringList *refused)
{
    QStringList entries;
    try {
        entries = readFolderEntries(folder, EntryKind::Other);
    } catch (const RuntimeError &) {
        return {};
    }
    QStringList names;
    for (const QString &name : std::as_const(entries)) {
        if (!keepListing(pace))
            break;
        if (!MatchesWildcard(name, pattern))
            continue;
        if (IsExistingFile(folder + name))
            names.append(name);
        else if (refused)
            refused->append(name);
    }
    return names;
}
#endif
} // namespace

bool MatchesWildcard(QStringView name, QStringView pattern)
{
    return matchesWithExtensionRule(name, pattern, sameLetter);
}

QStringList ListFiles(const QString &folder, const QString &pattern, PacedYield *pace, QStringList *refused)
{
    QString prefix = folder;
    if (!prefix.endsWith(pathSeparator()))
        prefix += pathSeparator();
    return listMatchingFiles(prefix, pattern, pace, refused);
}

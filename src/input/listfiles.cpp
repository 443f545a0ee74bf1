#include "input/listfiles.h"

#include "input/folderentries.h"
#include "input/isexistingfile.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"

namespace {
bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Greedy match with one backtrack point: the last "*" seen.
bool matchWildcard(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern.at(p) == u'?' || sameLetter(pattern.at(p), name.at(n)))) {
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
} // namespace

bool MatchesWildcard(QStringView name, QStringView pattern)
{
    if (matchWildcard(name, pattern))
        return true;
    return pattern.endsWith(u".*") && !name.contains(u'.') && matchWildcard(name, pattern.chopped(2));
}

QStringList ListFiles(const QString &folder, const QString &pattern)
{
    QString prefix = folder;
    if (!prefix.endsWith(pathSeparator()))
        prefix += pathSeparator();

    QStringList entries;
    try {
        entries = readFolderEntries(prefix, EntryKind::Other);
    } catch (const RuntimeError &) {
        return {};
    }

    QStringList names;
    for (const QString &name : std::as_const(entries)) {
        if (MatchesWildcard(name, pattern) && IsExistingFile(prefix + name))
            names.append(name);
    }
    return names;
}

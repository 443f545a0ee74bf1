#include "convert/resultfile.h"

#include "convert/naming.h"
#include "platform/fileattributes.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

QString temporaryResultPath(const QString &outputPath)
{
    const QString folder = FolderOf(outputPath);
    const QString name = FileNameOf(outputPath);
    for (int attempt = 1;; ++attempt) {
        const QString candidate = folder + QStringLiteral(".~qv%1-").arg(attempt) + name;
        if (!readFileAttributes(candidate))
            return candidate;
    }
}

bool replaceWithResult(const QString &resultPath, const QString &outputPath)
{
    if (!isToolOutput(resultPath))
        return false;
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(resultPath.utf16()),
        reinterpret_cast<const wchar_t *>(outputPath.utf16()), MOVEFILE_REPLACE_EXISTING);
#else
    return std::rename(QFile::encodeName(resultPath).constData(), QFile::encodeName(outputPath).constData()) == 0;
#endif
}

bool isToolOutput(const QString &path)
{
    const std::optional<int> attributes = readFileAttributes(path);
    int excluded = FileAttribute::Directory | FileAttribute::ReparsePoint | FileAttribute::System;
#ifdef Q_OS_WIN
    excluded |= FileAttribute::Hidden;
#endif
    return attributes && !(*attributes & excluded);
}

#pragma once

#include "platform/paths.h"

#include <QString>

// The path pieces a run derives from each source. Positions are held in 16
// bits, as the classic run held them: a separator or dot beyond position
// 32,767 raises RuntimeError 6 (overflow).

// The text after the last separator; the whole path when it has none.
QString FileNameOf(const QString &path, PathStyle style = nativePathStyle());

// The text up to and including the last separator; empty when it has none.
QString FolderOf(const QString &path, PathStyle style = nativePathStyle());

// The name without its last extension, unless that dot is the first character
// (".djvu" stays whole) or there is none.
QString StripExtension(const QString &fileName);

// Where an item's book goes: into the chosen folder (Option1) or beside the
// source (Option2), separators collapsed. The extension comes with its dot.
QString outputPathInFolder(const QString &folderText, const QString &baseName, PathStyle style = nativePathStyle(),
    const QString &extension = QStringLiteral(".mobi"));
QString outputPathBesideSource(const QString &sourcePath, const QString &baseName,
    PathStyle style = nativePathStyle(), const QString &extension = QStringLiteral(".mobi"));

// The book's title when the document's metadata gives none: its file name
// without the extension; for the index of a multi-file document, named
// "index", the name of the folder that holds the document.
QString titleFromFileName(const QString &sourcePath, PathStyle style = nativePathStyle());

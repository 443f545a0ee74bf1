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
QString outputPathBesideSource(const QString &sourcePath, const QString &baseName, PathStyle style = nativePathStyle(),
    const QString &extension = QStringLiteral(".mobi"));

// True for the file name of a multi-file document's index: "index.djvu" or
// "index.djv", in any letter case.
bool isIndexFileName(const QString &fileName);

// The name of an item's book, without extension, and its title when the
// document's metadata gives none: the file name without its extension; for
// the index of a multi-file document the name of the folder that holds the
// document, since every such document has the same file name.
QString bookBaseName(const QString &sourcePath, PathStyle style = nativePathStyle());

// The document as the bar, the batch lines and the closing message name it:
// its file name; an index with its folder before it ("Moby Dick/index.djvu").
QString documentName(const QString &sourcePath, PathStyle style = nativePathStyle());

#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Multi-file ("indirect") DjVu documents: an index file beside one file for
// each page and each shared part, all in one folder. Such a document is one
// book, so every folder scan lists it once, by its index, and leaves out the
// files the index names; a page file added on its own is still a document.

// Of the names of files in one folder, those that an indirect document's
// index among them names as its parts; letter case is ignored where the
// file system ignores it.
QSet<QString> partsOfIndirectDocuments(const QString &folder, const QStringList &names);

// The file names an index names as its parts, in its order; empty when the
// file is no index of an indirect document or cannot be read.
QStringList indirectDocumentParts(const QString &indexPath);

// The key under which partsOfIndirectDocuments gives a name.
QString partKey(const QString &name);

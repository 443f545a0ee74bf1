#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A DjVu file the folder scan passes over because a name on its path is not
// valid UTF-8: the program holds names as Unicode text, and such a name does
// not lead back to its own bytes, so the file could never be opened by it.
struct MisnamedDocument {
    QString path; // shown as well as it can be, with U+FFFD for the bad bytes
    QString reason;
};

// Looks through the folders a folder scan entered (each ending with the
// path separator) for *.djvu and *.djv files it left out for their names: files with
// such a name, and every such file below a folder with such a name. Empty
// where the file system's names are Unicode already (Windows).
QList<MisnamedDocument> findMisnamedDocuments(const QStringList &folders);

// True when the bytes of a name are valid UTF-8, so the name survives the
// trip into the program's text and back.
bool isWellEncodedName(const QByteArray &name);

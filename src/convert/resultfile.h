#pragma once

#include "platform/openfolder.h"
#include "platform/result.h"

#include <QString>

// Where one item's book goes. The folder is opened when the item starts, and
// the book is later written relative to that opening: a folder swapped for a
// link in the meantime cannot redirect it. The finished book is made inside
// the run folder and only then copied into the destination, under a
// temporary name that is created afresh (a link or file planted there makes
// the copy fail, it is never followed), then given its final name in one
// step. A failed conversion or copy thus never costs the user the result of
// an earlier run, and leaves no temporary name.
//
// Runs side by side may write into one folder. A book replaces only a file
// that was there before its run started (the user's earlier result); a name
// another run has taken since gets the next free number, "name (2).mobi",
// and output() tells the name really written.
class BookDestination {
public:
    // runStartNs: when the run started, on fileClockNowNs().
    BookDestination(const QString &outputPath, qint64 runStartNs);

    // Whether the destination can take a result, checked before any work,
    // or why not: "a folder has the result's name", "the destination is not
    // writable", ...
    Result<> check() const;

    // Copies the book in as above, or says why not in plain words ("the
    // destination folder /books is full", ...).
    Result<> deliver(const QString &bookPath);

    // The path of the book: the one planned until deliver() found another.
    QString output() const { return m_output; }

private:
    Result<> placeUnder(const QString &temporary);
    QString reasonFor(int error) const;

    QString m_output;
    QString m_folderText; // as the user named it, for messages
    qint64 m_runStartNs;
    OpenFolder m_folder;
};

// A regular file that a tool has left at the path (not a folder, not a link).
bool isToolOutput(const QString &path);

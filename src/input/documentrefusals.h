#pragma once

#include <QString>
#include <QStringList>

class Dialogs;

// The paths a way of adding turned away because they exist but cannot be a
// document: a folder, a FIFO or a device, a file the user may not read. Such
// a path is looked at, never opened, so nothing can block on it. A path that
// does not exist is let through as it always was: the run reports it when it
// comes to it.
class DocumentRefusals {
public:
    // True when the path may join the list; otherwise it is noted with why not.
    bool admit(const QString &path);

    bool isEmpty() const { return m_lines.isEmpty(); }
    // "2 files were not added:" and each path with its reason, the first
    // listedPaths of them.
    QString message(int listedPaths = 10) const;
    // Shows the message unless nothing was refused.
    void show(Dialogs &dialogs) const;

private:
    QStringList m_lines;
};

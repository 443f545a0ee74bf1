#pragma once

#include <QString>

// What the program asks of the desktop shell: show a folder or a web page,
// open a finished book.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    virtual void openFolder(const QString &path) = 0;
    // Opens a file with the application the desktop chooses for its type.
    virtual void openFile(const QString &path) = 0;
    virtual void openUrl(const QString &url) = 0;
};

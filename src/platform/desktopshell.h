#pragma once

#include <QString>

// What the program asks of the desktop shell: show a folder or a web page.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    virtual void openFolder(const QString &path) = 0;
    virtual void openUrl(const QString &url) = 0;
};

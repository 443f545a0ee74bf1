#pragma once

#include "platform/desktopshell.h"

// Opens folders and web pages with the desktop's own handlers.
class WidgetShell : public DesktopShell {
public:
    void openFolder(const QString &path) override;
    void openFile(const QString &path) override;
    void openUrl(const QString &url) override;
};

#include "app/desktoppath.h"
#include "app/settingsstore.h"
#include "app/ui/form1.h"
#include "platform/paths.h"
#include "platform/ui/widgetdialogs.h"
#include "platform/ui/widgetshell.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTime>

namespace {
// One start in a hundred opens the home page; the roll is seeded from the time of day.
int rollFromTimeOfDay()
{
    QRandomGenerator generator(static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay()));
    return static_cast<int>(generator.generateDouble() * 100) + 1;
}

void centreOnScreen(QWidget &window)
{
    if (const QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);

    SettingsStore settings;
    WidgetDialogs dialogs;
    WidgetShell shell;
    Form1 form({ dialogs, shell, settings, applicationFolder(), rollFromTimeOfDay, DesktopPath });
    dialogs.setOwner(&form);

    form.Form_Load();
    centreOnScreen(form);
    form.show();
    return application.exec();
}

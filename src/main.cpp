#include "base/desktoppath.h"
#include "base/settingsstore.h"
#include "app/startupdocuments.h"
#include "app/ui/form1.h"
#include "input/ui/filelistview.h"
#include "platform/paths.h"
#include "platform/ui/widgetdialogs.h"
#include "platform/ui/widgetshell.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTime>
#include <QTimer>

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
    // Names the menu entry the window belongs to, so a Wayland desktop shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quarvel"));

    SettingsStore settings;
    WidgetDialogs dialogs;
    WidgetShell shell;
    Form1 form({ dialogs, shell, settings, applicationFolder(), rollFromTimeOfDay, DesktopPath });
    dialogs.setOwner(&form);

    form.Form_Load();
    centreOnScreen(form);
    form.show();
    // Documents named on the command line start in the list. They are added
    // from the event loop, so closing the window during a folder scan ends
    // the program as it does during "Add All".
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        QTimer::singleShot(0, &form, [&form, arguments] {
            form.setPointer(Pointer::Hourglass);
            AddStartupDocuments(form.fileList(), arguments, form.errorReporter());
            form.setPointer(Pointer::Default);
        });
    }
    return application.exec();
}

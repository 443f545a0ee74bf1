#include "app/startupdocuments.h"
#include "app/ui/form1.h"
#include "base/applicationtitle.h"
#include "base/desktoppath.h"
#include "base/errorreport.h"
#include "base/settings.h"
#include "base/settingsstore.h"
#include "input/ui/filelistview.h"
#include "platform/paths.h"
#include "platform/ui/widgetdialogs.h"
#include "platform/ui/widgetshell.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {
const char Usage[] = "Usage: quarvel [FILE-OR-FOLDER]...\n"
                     "   or: quarvel --list FILE-OR-FOLDER...\n"
                     "\n"
                     "Opens the Quarvel window, which turns DjVu documents into MOBI, AZW3 or EPUB\n"
                     "e-books, each page optionally fitted to an e-reader screen and trimmed of its\n"
                     "empty margins. Documents named here start in the window's list: a file as\n"
                     "given, a folder as every .djvu and .djv file (any letter case) in it and in\n"
                     "all folders below it.\n"
                     "\n"
                     "  -h, --help  show this text\n"
                     "  --list      print the documents the window would start with, one a line,\n"
                     "              and exit without opening it\n"
                     "  --version   show the program's version\n"
                     "\n"
                     "quarvel-convert converts the same way from a terminal or a script, without\n"
                     "a window; see quarvel-convert --help.\n";

// quarvel --list: the documents of the command line as the window would
// take them, on the terminal; the folder scan's reports go to the standard
// error.
int listDocuments(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    ErrorReporter reporter(
        [](const QString &text) {
            std::fputs(qUtf8Printable(QStringLiteral("Application Error: ") + text + u'\n'), stderr);
        },
        Settings::SupportAddress.defaultValue());
    for (const QString &document : ListedStartupDocuments(QCoreApplication::arguments(), reporter))
        std::fputs(qUtf8Printable(document + u'\n'), stdout);
    return 0;
}

// --help, --version and --list answer on the terminal before anything of the
// window exists, so they work without a display. Arguments after "--" are
// documents.
std::optional<int> answerInformationOption(int argc, char *argv[])
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--list") == 0)
            return listDocuments(argc, argv);
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("quarvel " QUARVEL_VERSION "\n", stdout);
            return 0;
        }
    }
    return std::nullopt;
}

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
    if (const std::optional<int> status = answerInformationOption(argc, argv))
        return *status;
    QApplication application(argc, argv);
    // Names the menu entry the window belongs to, so a Wayland desktop shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quarvel"));

    SettingsStore settings;
    WidgetDialogs dialogs(applicationTitle);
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

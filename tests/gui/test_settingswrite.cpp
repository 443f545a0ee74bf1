/*
 * Sets the settings file inside a path whose folder is a plain file, so no write can succeed, and
 * checks that the failure is reported once. At store level, two failed writes call the handler
 * once with the file's path, the value written last can still be read, and a writable store
 * reports nothing. At window level, two setting changes give one message naming the native path,
 * no error report, and the option the user chose stays chosen.
 */
#include "app/ui/form1.h"
#include "base/settingsstore.h"
#include "support/filecontents.h"
#include "support/form1controls.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// A settings store that cannot be written (here: its folder is a file, which
// even an administrator cannot write into) is reported once, not lost
// without a word.
class SettingsWriteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeTellsTheFirstFailedWriteOnly();
    void windowSaysSoOnceAndWorksOn();
};

void SettingsWriteTest::storeTellsTheFirstFailedWriteOnly()
{
    QTemporaryDir root;
    // A file named "blocked" stands where settings.ini's folder would have to be, so the file
    // cannot be created.
    QVERIFY(writeFile(root.filePath(QStringLiteral("blocked")), "a file where a folder should be"));
    const QString iniFile = root.filePath(QStringLiteral("blocked/settings.ini"));
    SettingsStore store(iniFile);
    QStringList told;
    store.setWriteFailureHandler([&told](const QString &file) { told << file; });

    store.write(QStringLiteral("Text1"), QStringLiteral("/a/"));
    store.write(QStringLiteral("Text1"), QStringLiteral("/b/"));
    // Two failed writes, but only one report.
    QCOMPARE(told, QStringList { iniFile });
    // The program goes on with the value it was given.
    QCOMPARE(store.read(QStringLiteral("Text1")), QStringLiteral("/b/"));

    // Shares told with the failing store, so a count still at one shows that a successful write
    // reports nothing.
    SettingsStore fine(root.filePath(QStringLiteral("settings.ini")));
    fine.setWriteFailureHandler([&told](const QString &file) { told << file; });
    fine.write(QStringLiteral("Text1"), QStringLiteral("/c/"));
    QCOMPARE(told.size(), 1);
}

void SettingsWriteTest::windowSaysSoOnceAndWorksOn()
{
    QTemporaryDir root;
    QVERIFY(writeFile(root.filePath(QStringLiteral("blocked")), "a file where a folder should be"));
    SettingsStore settings(root.filePath(QStringLiteral("blocked/settings.ini")));
    ScriptedDialogs dialogs;
    RecordingShell shell;
    const QString app = root.path();
    // The window gets its dialogs, shell, settings store and application folder, and two
    // callbacks.
    Form1 form({ dialogs, shell, settings, app, [] { return 1; }, [] { return QStringLiteral("/desk/"); } });
    form.Form_Load();
    form.show();
    const Form1Controls ui(form);
    ui.Option2->click();
    // Each of the two changes writes a setting, yet the checks below expect a single message.
    ui.Text1->setText(QStringLiteral("/elsewhere/"));

    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages.first().startsWith(
        "Your settings cannot be saved in " + QDir::toNativeSeparators(root.filePath("blocked/settings.ini")) + ":"));
    // The failure comes as an ordinary message, not as an error report.
    QVERIFY(dialogs.errorReports.isEmpty());
    QVERIFY(ui.Option2->isChecked());
}

QTEST_MAIN(SettingsWriteTest)
#include "test_settingswrite.moc"

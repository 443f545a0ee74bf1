#include "app/ui/form1.h"
#include "base/settingsstore.h"
#include "input/ui/filelistview.h"
#include "support/form1controls.h"
#include "support/scripteddialogs.h"
#include "support/treefixture.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Closing the window ends the program: a folder scan in progress stops at its
// next yield instead of running on behind a window that is gone. (Its own
// test program, since closing is for the life of the process.)
class ClosingDuringScanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closingStopsTheScan();
};

void ClosingDuringScanTest::closingStopsTheScan()
{
    TreeFixture tree;
    QStringList files;
    for (int folder = 0; folder < 400; ++folder)
        files << QStringLiteral("f%1/sub/book.djvu").arg(folder);
    tree.addFiles(files);

    QTemporaryDir appFolder;
    SettingsStore settings(appFolder.filePath(QStringLiteral("settings.ini")));
    ScriptedDialogs dialogs;
    RecordingShell shell;
    Form1 form({ dialogs, shell, settings, appFolder.path(), [] { return 1; }, [] { return QStringLiteral("/"); } });
    form.Form_Load();
    form.show();
    const Form1Controls ui(form);

    dialogs.browseAnswers.enqueue(tree.root());
    QTimer::singleShot(0, &form, &QWidget::close); // runs at the scan's first yield
    QTest::mouseClick(ui.PushButton4, Qt::LeftButton);

    QVERIFY(!form.isVisible());
    QVERIFY2(ui.ListView1->count() < files.size(), "the scan ran on after the window closed");
    QVERIFY(dialogs.errorReports.isEmpty());
}

QTEST_MAIN(ClosingDuringScanTest)
#include "test_closingduringscan.moc"

/*
 * Drives the real Form1 window through its controls and checks what it shows, what it writes to
 * its settings file, which dialogs and shell calls it makes and which pointer it sets. init gives
 * each test function a new temporary application folder, settings store, scripted dialogs and
 * recording shell. start() then builds, loads and shows a window over them. Calling start() again
 * replaces the window but keeps the same settings, which the tests use as a restart. Form1Controls
 * gives named access to the window's controls, and hover() sends the pointer moves the window
 * reacts to.
 */
#include "app/ui/form1.h"
#include "app/ui/textprogressbar.h"
#include "base/settings.h"
#include "input/ui/filelistview.h"
#include "support/form1controls.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// Drives the real window with scripted dialogs, a recording shell and a
// settings file of its own.
class Form1Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstStartStoresItsDefaults();
    void storedOptionsAreRestored_data();
    void storedOptionsAreRestored();
    void badBooleanIsReportedAndTheWindowStillOpens();
    void controlsStandWhereTheLayoutPutsThem();
    void optionClicksStoreBothOptions();
    void typingStoresEveryText();
    void browseForOutputFolder_data();
    void browseForOutputFolder();
    void browseStartsWhereTheLastBrowseEndedAfterARestart();
    void homePageOpensOnRollSeven_data();
    void homePageOpensOnRollSeven();
    void skinTurnsFramesToButtonFace();
    void hourglassIsKeptWhileBusy();
    void handPointerComesFromTheCursorFile();
    void clearListDoesNothingWhileBusy();
    void addFilesAppendsTheChoice();

private:
    Form1 &start(int roll = 1);

    // Recreated by init for each test function; settings.ini, the Samples folder and optional skin
    // or cursor files live here.
    QScopedPointer<QTemporaryDir> m_appFolder;
    QScopedPointer<SettingsStore> m_settings;
    ScriptedDialogs m_dialogs;
    RecordingShell m_shell;
    QScopedPointer<Form1> m_form;
    // The desktop path handed to the window, with a trailing separator; it is also the expected
    // default of Text1.
    QString m_desktop;
};

void Form1Test::init()
{
    // The old window goes first, since it was built over the settings store and folder that are
    // replaced below.
    m_form.reset();
    m_appFolder.reset(new QTemporaryDir);
    QDir(m_appFolder->path()).mkdir(QStringLiteral("Samples"));
    m_settings.reset(new SettingsStore(m_appFolder->filePath(QStringLiteral("settings.ini"))));
    // The fixture lives across test functions, so queued answers and recorded calls from the
    // previous test are cleared.
    m_dialogs = {};
    m_shell = {};
    m_desktop = m_appFolder->path() + QStringLiteral("/Desktop/");
}

// A pointer move over a control, as the window system reports it.
static void hover(QWidget *widget, QPointF position = {})
{
    // A null point means no position was given, so the move lands at the widget's centre; an
    // explicit (0, 0) is null too and also ends at the centre. For a 40 by 23 button the centre is
    // (20, 11.5).
    if (position.isNull())
        position = QRectF(widget->rect()).center();
    // No button is held, so this is a plain hover move.
    QMouseEvent move(
        QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

Form1 &Form1Test::start(int roll)
{
    // roll is captured by value, so the window gets the same number every time it asks; the
    // desktop lambda reads m_desktop at each call.
    m_form.reset(new Form1({ m_dialogs, m_shell, *m_settings, m_appFolder->path(), [roll] { return roll; },
        [this] { return m_desktop; } }));
    // Settings written before start() are already in place when Form_Load runs.
    m_form->Form_Load();
    m_form->show();
    return *m_form;
}

void Form1Test::firstStartStoresItsDefaults()
{
    QFile sample(m_appFolder->filePath(QStringLiteral("Samples/book.djvu")));
    QVERIFY(sample.open(QIODevice::WriteOnly));
    sample.close();

    Form1 &form = start();
    const Form1Controls ui(form);
    QVERIFY(ui.Option1->isChecked());
    QVERIFY(!ui.Option2->isChecked());
    QVERIFY(ui.Frame3->isEnabled());
    // With no stored Text1, the output folder defaults to the desktop path and is written to the
    // settings at once.
    QCOMPARE(ui.Text1->text(), m_desktop);
    QCOMPARE(m_settings->read(Settings::Text1.key()), m_desktop);
    // Only the presence of a snapshot is checked, not its content.
    QVERIFY(!m_settings->read(Settings::Snapshot.key()).isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("Quarvel"));
    QCOMPARE(ui.ListView1->headerItem()->text(0), QStringLiteral("DjVu File(s)"));
    QCOMPARE(ui.ListView1->header()->sectionSize(0), 487);
    QCOMPARE(ui.ProgressBar1->text(), QStringLiteral("Progress Bar"));
    QVERIFY(m_dialogs.errorReports.isEmpty());
}

void Form1Test::storedOptionsAreRestored_data()
{
    QTest::addColumn<QString>("option1");
    QTest::addColumn<QString>("option2");
    QTest::addColumn<bool>("option1Selected");
    QTest::addColumn<bool>("option2Selected");
    // Options are stored as the words True and False.
    QTest::newRow("results beside the sources") << "False"
                                                << "True" << false << true;
    QTest::newRow("neither selected") << "False"
                                      << "False" << false << false;
    // Numbers are read as well: -1 selects an option and 0 clears it.
    QTest::newRow("numbers") << "-1"
                             << "0" << true << false;
}

void Form1Test::storedOptionsAreRestored()
{
    QFETCH(QString, option1);
    QFETCH(QString, option2);
    QFETCH(bool, option1Selected);
    QFETCH(bool, option2Selected);
    m_settings->write(Settings::Option1.key(), option1);
    m_settings->write(Settings::Option2.key(), option2);
    m_settings->write(Settings::Text1.key(), QStringLiteral("/out/"));

    Form1 &form = start();
    const Form1Controls ui(form);
    QCOMPARE(ui.Option1->isChecked(), option1Selected);
    QCOMPARE(ui.Option2->isChecked(), option2Selected);
    // Frame3 is enabled exactly when Option1 is selected, so it follows the first flag in every
    // row.
    QCOMPARE(ui.Frame3->isEnabled(), option1Selected);
    // Text1 comes from the settings file rather than from the desktop default.
    QCOMPARE(ui.Text1->text(), QStringLiteral("/out/"));
}

void Form1Test::badBooleanIsReportedAndTheWindowStillOpens()
{
    // A value that is neither a boolean word nor a number.
    m_settings->write(Settings::Option1.key(), QStringLiteral("Maybe"));
    Form1 &form = start();
    const Form1Controls ui(form);
    // Exactly one report is collected, and its text starts with the shown error name and location.
    QCOMPARE(m_dialogs.errorReports.size(), 1);
    QVERIFY(m_dialogs.errorReports.first().startsWith(
        QStringLiteral("Type mismatch\r\nin Tessaline2021/08/31.Form1.Form_Load at line 138\r\r")));
    QVERIFY(form.isVisible());
    QVERIFY(ui.Option1->isChecked()); // keeps the state it was created with
    QVERIFY(ui.Frame3->isEnabled());
}

void Form1Test::controlsStandWhereTheLayoutPutsThem()
{
    Form1 &form = start();
    const Form1Controls ui(form);
    QCOMPARE(form.size(), QSize(536, 445));
    QCOMPARE(ui.ListView1->geometry(), QRect(8, 8, 520, 169));
    QCOMPARE(ui.PushButton4->geometry(), QRect(272, 183, 256, 27));
    QCOMPARE(ui.PushButton9->geometry(), QRect(400, 20, 40, 23));
    // PushButton9 sits inside Frame3, so its geometry is measured from the frame's corner, not the
    // window's.
    QCOMPARE(ui.PushButton9->parentWidget(), ui.Frame3);
    QCOMPARE(ui.PushButton2->text(), QStringLiteral("Start Converting"));
    QVERIFY(ui.ListView1->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
}

void Form1Test::optionClicksStoreBothOptions()
{
    Form1 &form = start();
    const Form1Controls ui(form);
    // Clicking Option2 writes both keys, so the stored pair never shows two selected options, and
    // it disables Frame3.
    QTest::mouseClick(ui.Option2, Qt::LeftButton);
    QVERIFY(!ui.Frame3->isEnabled());
    QCOMPARE(m_settings->read(Settings::Option1.key()), QStringLiteral("False"));
    QCOMPARE(m_settings->read(Settings::Option2.key()), QStringLiteral("True"));

    // Switching back reverses both stored values and enables Frame3 again.
    QTest::mouseClick(ui.Option1, Qt::LeftButton);
    QVERIFY(ui.Frame3->isEnabled());
    QCOMPARE(m_settings->read(Settings::Option1.key()), QStringLiteral("True"));
    QCOMPARE(m_settings->read(Settings::Option2.key()), QStringLiteral("False"));
}

void Form1Test::typingStoresEveryText()
{
    Form1 &form = start();
    const Form1Controls ui(form);
    ui.Text1->clear();
    // Each keystroke is stored as it happens: after clearing, two typed characters leave /o in the
    // settings file.
    QTest::keyClicks(ui.Text1, QStringLiteral("/o"));
    QCOMPARE(m_settings->read(Settings::Text1.key()), QStringLiteral("/o"));
    // Deleting a character is stored too, leaving /.
    QTest::keyClick(ui.Text1, Qt::Key_Backspace);
    QCOMPARE(m_settings->read(Settings::Text1.key()), QStringLiteral("/"));
}

void Form1Test::browseForOutputFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("lastFolderDot");
    // An empty answer is a cancel: Text1 keeps the text set before the click, and LastFolderDot
    // keeps its old value.
    QTest::newRow("cancel changes nothing") << QString() << QStringLiteral("/typed") << QStringLiteral("/before");
    // A chosen folder gets a trailing separator in Text1, while LastFolderDot keeps the folder as
    // chosen.
    QTest::newRow("separator added") << QStringLiteral("/books/out") << QStringLiteral("/books/out/")
                                     << QStringLiteral("/books/out");
    // The root already ends with a separator, so none is added.
    QTest::newRow("root kept") << QStringLiteral("/") << QStringLiteral("/") << QStringLiteral("/");
}

void Form1Test::browseForOutputFolder()
{
    QFETCH(QString, answer);
    QFETCH(QString, text1);
    QFETCH(QString, lastFolderDot);
    m_settings->write(Settings::LastFolderDot.key(), QStringLiteral("/before"));
    Form1 &form = start();
    const Form1Controls ui(form);
    // The text is set in code, not typed; the cancel row still expects it in the settings
    // afterwards.
    ui.Text1->setText(QStringLiteral("/typed"));
    m_dialogs.browseAnswers.enqueue(answer);

    QTest::mouseClick(ui.PushButton9, Qt::LeftButton);
    // The browse starts at LastFolderDot, not at the text in Text1.
    QCOMPARE(m_dialogs.browseStartFolders, QStringList { QStringLiteral("/before") });
    QCOMPARE(ui.Text1->text(), text1);
    QCOMPARE(m_settings->read(Settings::Text1.key()), text1);
    QCOMPARE(m_settings->read(Settings::LastFolderDot.key()), lastFolderDot);
}

void Form1Test::browseStartsWhereTheLastBrowseEndedAfterARestart()
{
    m_dialogs.browseAnswers.enqueue(QStringLiteral("/chosen"));
    // The first run has no stored LastFolderDot, so the browse starts at an empty folder; the
    // answer /chosen becomes the stored last folder.
    QTest::mouseClick(Form1Controls(start()).PushButton9, Qt::LeftButton);
    // Typing another folder afterwards must not move the browse start.
    Form1Controls(*m_form).Text1->setText(QStringLiteral("/typed/elsewhere/"));

    // start() replaces the window, acting as a restart over the same settings file; no answer is
    // queued for this second browse.
    QTest::mouseClick(Form1Controls(start()).PushButton9, Qt::LeftButton);
    QCOMPARE(m_dialogs.browseStartFolders, QStringList({ QString(), QStringLiteral("/chosen") }));
    QCOMPARE(Form1Controls(*m_form).Text1->text(), QStringLiteral("/typed/elsewhere/"));
}

void Form1Test::homePageOpensOnRollSeven_data()
{
    QTest::addColumn<int>("roll");
    QTest::addColumn<int>("opened");
    // Only a roll of 7 opens a page; 1 and 100 open nothing.
    QTest::newRow("seven") << 7 << 1;
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("hundred") << 100 << 0;
}

void Form1Test::homePageOpensOnRollSeven()
{
    QFETCH(int, roll);
    QFETCH(int, opened);
    start(roll);
    QCOMPARE(m_shell.openedUrls.size(), opened);
    if (opened)
        QCOMPARE(m_shell.openedUrls.first(), Settings::HomePage.defaultValue());
}

void Form1Test::skinTurnsFramesToButtonFace()
{
    Form1 &plain = start();
    const Form1Controls plainUi(plain);
    // Without a skin file, frames and option buttons have a white background.
    QCOMPARE(plainUi.Frame2->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(plainUi.Option1->palette().color(QPalette::Window), QColor(Qt::white));

    QDir(m_appFolder->path()).mkdir(QStringLiteral("x"));
    // The skin is file o.cjs in folder x of the application folder; any content will do, and it is
    // written before the second start.
    QFile skin(m_appFolder->filePath(QStringLiteral("x/o.cjs")));
    QVERIFY(skin.open(QIODevice::WriteOnly));
    skin.write("QPushButton { font-weight: bold; }");
    skin.close();
    Form1 &skinned = start();
    const Form1Controls skinnedUi(skinned);
    // With a skin, the same backgrounds take the application palette's button colour, and the
    // window gets a style sheet.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    QCOMPARE(skinnedUi.Frame2->palette().color(QPalette::Window), buttonFace);
    QCOMPARE(skinnedUi.Option2->palette().color(QPalette::Window), buttonFace);
    QVERIFY(!skinned.styleSheet().isEmpty());
}

void Form1Test::hourglassIsKeptWhileBusy()
{
    Form1 &form = start();
    const Form1Controls ui(form);
    hover(ui.PushButton1);
    // Hovering a button sets the custom pointer; the frame's bare background sets the default.
    QCOMPARE(form.pointer(), Pointer::Custom);
    hover(ui.Frame2, QPointF(500, 110)); // the frame's own background, clear of its controls
    QCOMPARE(form.pointer(), Pointer::Default);
    hover(ui.PushButton9);
    hover(ui.Frame3); // over the text box, which the frame only passes on
    QCOMPARE(form.pointer(), Pointer::Custom);

    // While the hourglass is set, hovers over buttons and frames leave it in place, and the window
    // shows Qt's wait cursor.
    form.setPointer(Pointer::Hourglass);
    hover(ui.PushButton7);
    hover(ui.Frame3, QPointF(450, 50));
    QCOMPARE(form.pointer(), Pointer::Hourglass);
    QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
}

void Form1Test::handPointerComesFromTheCursorFile()
{
    hover(Form1Controls(start()).PushButton2);
    QCOMPARE(m_form->cursor().shape(), Qt::ArrowCursor); // no cursor file: no special image

    // The cursor file is copied from the source tree's assets into the application folder before a
    // new window is started.
    QVERIFY(QFile::copy(
        QStringLiteral(QUARVEL_SOURCE_DIR "/assets/HAND-M.CUR"), m_appFolder->filePath(QStringLiteral("HAND-M.CUR"))));
    Form1 &form = start();
    const Form1Controls ui(form);
    hover(ui.PushButton2);
    // The hand pointer is a 32 by 32 bitmap with its hot spot at (11, 0), taken from that file.
    QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(form.cursor().hotSpot(), QPoint(11, 0));
    QCOMPARE(form.cursor().pixmap().size(), QSize(32, 32));
}

void Form1Test::clearListDoesNothingWhileBusy()
{
    Form1 &form = start();
    const Form1Controls ui(form);
    ui.ListView1->append(QStringLiteral("/a.djvu"));
    // With the hourglass set, PushButton6 leaves the list as it is; with the default pointer it
    // clears it.
    form.setPointer(Pointer::Hourglass);
    QTest::mouseClick(ui.PushButton6, Qt::LeftButton);
    QCOMPARE(ui.ListView1->count(), 1);
    form.setPointer(Pointer::Default);
    QTest::mouseClick(ui.PushButton6, Qt::LeftButton);
    QCOMPARE(ui.ListView1->count(), 0);
}

void Form1Test::addFilesAppendsTheChoice()
{
    Form1 &form = start();
    const Form1Controls ui(form);
    // The classic answer of one folder and two names adds two rows.
    m_dialogs.openFilesAnswers.enqueue(QStringLiteral("/books") + QChar(u'\0') + "a.djvu" + QChar(u'\0') + "b.djvu");
    QTest::mouseClick(ui.PushButton1, Qt::LeftButton);
    m_dialogs.openFilesAnswers.enqueue(QStringLiteral("/books/a.djvu"));
    QTest::mouseClick(ui.PushButton1, Qt::LeftButton);
    // The second choice is appended rather than replacing the list, and a path already listed is
    // added again: rows 1 and 3 hold the same file.
    QCOMPARE(ui.ListView1->count(), 3);
    QCOMPARE(ui.ListView1->itemText(1), QStringLiteral("/books/a.djvu"));
    QCOMPARE(ui.ListView1->itemText(3), QStringLiteral("/books/a.djvu"));
}

QTEST_MAIN(Form1Test)
#include "test_form1.moc"

/*
 * End-to-end tests that drive the real Form1 window offscreen with the real tools on DjVu
 * documents made in each test. init builds a fresh temporary tree and resets the recorded dialogs.
 * start() then builds and loads the form on that tree's settings file with the scripted dialogs
 * and recording shell. Each test fills the file list, picks a destination and clicks PushButton2.
 * The checks after the click expect the run to have ended, so timers set up before it are what act
 * during the run: pressing again, closing the window or pressing Stop.
 */
#include "app/ui/form1.h"
#include "app/ui/runrows.h"
#include "app/ui/textprogressbar.h"
#include "base/settingsstore.h"
#include "book/readbook.h"
#include "input/ui/filelistview.h"
#include "support/conversionfakes.h"
#include "support/djvufixtures.h"
#include "support/filecontents.h"
#include "support/form1controls.h"
#include "support/requiredtools.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace DjVuFixtures;

namespace {

// Reads a result back as MOBI and returns its page count, or -1 when the reader finds it
// unreadable, so a comparison with a positive count also fails for a missing or damaged book.
int pagesIn(const QString &mobi)
{
    const BookContents book = readBook(mobi, BookFormat::Mobi);
    return book.readable ? int(book.pages.size()) : -1;
}

// The one message expected when the chosen destination cannot be used, whether it is a missing
// folder, an empty text or a plain file.
const QString FolderMissing = QStringLiteral("Folder does not exist. Please select another folder.");

} // namespace

// "Start Converting" pressed on the real window, offscreen, with the real
// tool set on documents drawn at test time.
class ConversionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void convertsIntoTheChosenFolder();
    void convertsBesideTheSourcesAndIgnoresASecondPress();
    void unusableDestinationStopsBeforeDeployment_data();
    void unusableDestinationStopsBeforeDeployment();
    void closingTheWindowEndsTheRun();
    void stopKeepsWhatWasMadeBeforeIt();

private:
    Form1 &start();
    void useChosenFolder(const QString &folder);

    // Replaced in every init, so each test gets its own folders, settings file and output tree.
    QScopedPointer<QTemporaryDir> m_root;
    QScopedPointer<SettingsStore> m_settings;
    ScriptedDialogs m_dialogs;
    RecordingShell m_shell;
    QScopedPointer<Form1> m_form;
    std::optional<Form1Controls> m_ui;
    // m_work becomes TEMP for the run, so the closing check that it is empty shows the run left no
    // temporary files behind.
    QString m_work, m_sources, m_out;
};

void ConversionTest::initTestCase()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
}

void ConversionTest::init()
{
    // The controls are built from the form in start, so they are dropped before the form, and both
    // go before the old temporary tree is replaced.
    m_ui.reset();
    m_form.reset();
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    m_work = m_root->filePath(QStringLiteral("work folder"));
    m_sources = m_root->filePath(QStringLiteral("my books"));
    m_out = m_root->filePath(QStringLiteral("e-books"));
    // The app folder holds the settings file and is handed to Form1 as its application folder in
    // start.
    for (const QString &folder : { m_work, m_sources, m_out, m_root->filePath(QStringLiteral("app/Samples")) })
        QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(m_work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Points the run's temporary files at the work folder, where the tests can list them.
    qputenv("TEMP", QFile::encodeName(m_work));
    m_settings.reset(new SettingsStore(m_root->filePath(QStringLiteral("app/settings.ini"))));
    // Clears the answers queued and the messages, questions and reports recorded by the previous
    // test.
    m_dialogs = {};
}

Form1 &ConversionTest::start()
{
    const QString app = m_root->filePath(QStringLiteral("app"));
    m_form.reset(new Form1({ m_dialogs, m_shell, *m_settings, app, [] { return 1; },
        [app] { return app + QStringLiteral("/Desktop/"); } }));
    m_form->Form_Load();
    m_ui.emplace(*m_form);
    m_form->show();
    // The list is cleared after Form_Load, so each test starts from an empty list whatever loading
    // put into it.
    m_ui->ListView1->clear();
    return *m_form;
}

void ConversionTest::useChosenFolder(const QString &folder)
{
    // Option1 selects the chosen-folder destination, whose path is read from Text1.
    m_ui->Option1->click();
    m_ui->Text1->setText(folder);
}

// Five entries, two of which fail: a file that starts like a DjVu document but holds none, and a
// path that was never created. The message counts 3 converted and 2 of 5 failed and lists the
// failures in list order. The older broken.mobi must keep its bytes, so a failed item never
// replaces an earlier result.
void ConversionTest::convertsIntoTheChosenFolder()
{
    Form1 &form = start();
    const QString story = makeBitonalDjVu(m_sources, 3, QStringLiteral("story"));
    const QString plate = makeColourDjVu(m_sources, 1, QStringLiteral("plate"));
    const QString single = makeBitonalDjVu(m_sources, 1, QStringLiteral("one.page"));
    QVERIFY(!story.isEmpty() && !plate.isEmpty() && !single.isEmpty());
    const QString broken = m_sources + QStringLiteral("/broken.djvu");
    QVERIFY(writeFile(broken, "AT&TFORM this is no document"));
    QVERIFY(writeFile(m_out + QStringLiteral("/broken.mobi"), "an older result"));
    for (const QString &path : { story, broken, plate, m_sources + QStringLiteral("/missing.djvu"), single })
        m_ui->ListView1->append(path);
    useChosenFolder(m_out + u'/');

    m_ui->PushButton2->click();

    QCOMPARE(m_dialogs.messages,
        QStringList({ "Done.\n\n3 files converted into " + m_out
            + "/\n\n2 of 5 files could not be converted:\n"
              "broken.djvu: not a readable DjVu document: the file is damaged from byte 12\n"
              "missing.djvu: the document does not exist" }));
    // Every book went to one folder, which the message offers to open.
    QCOMPARE(m_dialogs.offeredActions, QStringList { QStringLiteral("Open Folder") });
    QCOMPARE(m_dialogs.errorReports, QStringList());
    QCOMPARE(pagesIn(m_out + QStringLiteral("/story.mobi")), 3);
    QCOMPARE(pagesIn(m_out + QStringLiteral("/plate.mobi")), 1);
    QCOMPARE(pagesIn(m_out + QStringLiteral("/one.page.mobi")), 1);
    QCOMPARE(readFile(m_out + QStringLiteral("/broken.mobi")), QByteArray("an older result"));
    QCOMPARE(conversionTreeEntries(m_out), QStringList({ "broken.mobi", "one.page.mobi", "plate.mobi", "story.mobi" }));
    // After the run the progress bar is back to 0 with its idle text, the pointer is back to the
    // default and the work folder is empty.
    QCOMPARE(m_ui->ProgressBar1->value(), 0);
    QCOMPARE(m_ui->ProgressBar1->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(form.pointer(), Pointer::Default);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// Option2 converts beside the sources, so the nonsense in Text1 must not matter. The timer fires
// 300 ms into the run, checks the hourglass and presses again. One Done message for one file shows
// that the second press started no run.
void ConversionTest::convertsBesideTheSourcesAndIgnoresASecondPress()
{
    Form1 &form = start();
    const QString single = makeColourDjVu(m_sources, 1, QStringLiteral("postcard"));
    QVERIFY(!single.isEmpty());
    m_ui->ListView1->append(single);
    m_ui->Option2->click();
    m_ui->Text1->setText(QStringLiteral("not a folder at all"));
    int secondPresses = 0;
    QTimer::singleShot(300, &form, [&] {
        ++secondPresses;
        QCOMPARE(form.pointer(), Pointer::Hourglass);
        m_ui->PushButton2->click();
    });

    m_ui->PushButton2->click();

    QCOMPARE(secondPresses, 1);
    QCOMPARE(m_dialogs.messages, QStringList({ "Done.\n\n1 file converted into " + m_sources + "/" }));
    QCOMPARE(pagesIn(m_sources + QStringLiteral("/postcard.mobi")), 1);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// The "a file" row names a plain file that the test writes into m_out. The empty row is passed on
// as a null QString.
void ConversionTest::unusableDestinationStopsBeforeDeployment_data()
{
    QTest::addColumn<QString>("destination");
    QTest::newRow("missing") << "missing/";
    QTest::newRow("empty") << "";
    QTest::newRow("a file") << "a file";
}

void ConversionTest::unusableDestinationStopsBeforeDeployment()
{
    QFETCH(QString, destination);
    Form1 &form = start();
    QVERIFY(writeFile(m_out + QStringLiteral("/a file"), "x"));
    // whatever.djvu is never created, so the run must stop at the destination check before it
    // looks at any item. The work folder stays empty and the window stays idle.
    m_ui->ListView1->append(m_sources + QStringLiteral("/whatever.djvu"));
    useChosenFolder(destination.isEmpty() ? QString() : m_out + u'/' + destination);

    m_ui->PushButton2->click();

    QCOMPARE(m_dialogs.messages, QStringList({ FolderMissing }));
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
    QCOMPARE(m_ui->ProgressBar1->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(form.pointer(), Pointer::Default);
}

// Two rows of the same four-page document. The watch timer polls every 5 ms for the text shown
// while the first tool runs, then closes the window 100 ms later. The queued true answers the quit
// question. No message and empty output and work folders show the close ended the run with nothing
// made or left behind.
void ConversionTest::closingTheWindowEndsTheRun()
{
    Form1 &form = start();
    const QString story = makeBitonalDjVu(m_sources, 4, QStringLiteral("interrupted"));
    QVERIFY(!story.isEmpty());
    m_ui->ListView1->append(story);
    m_ui->ListView1->append(story);
    useChosenFolder(m_out);
    m_dialogs.questionAnswers.enqueue(true);
    // Close while the first item's first tool runs.
    QTimer watch;
    connect(&watch, &QTimer::timeout, &form, [&] {
        if (m_ui->ProgressBar1->text().startsWith(QStringLiteral("Please wait patiently"))) {
            watch.stop();
            QTimer::singleShot(100, &form, [&] { form.close(); });
        }
    });
    watch.start(5);

    m_ui->PushButton2->click();

    QCOMPARE(m_dialogs.questions, QStringList { QStringLiteral("Stop converting and quit?") });
    QVERIFY(!form.isVisible());
    QCOMPARE(m_dialogs.messages, QStringList());
    QCOMPARE(conversionTreeEntries(m_out), QStringList());
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// Three rows: one page, twelve pages, then the one-page document again. When row 1 shows
// Converting, StopButton is clicked 100 ms later. first.mobi is made, long.mobi keeps its older
// content, and the third row reports as not started.
void ConversionTest::stopKeepsWhatWasMadeBeforeIt()
{
    Form1 &form = start();
    const QString first = makeBitonalDjVu(m_sources, 1, QStringLiteral("first"));
    const QString long_ = makeBitonalDjVu(m_sources, 12, QStringLiteral("long"));
    QVERIFY(!first.isEmpty() && !long_.isEmpty());
    QVERIFY(writeFile(m_out + QStringLiteral("/long.mobi"), "an older result"));
    for (const QString &path : { first, long_, first })
        m_ui->ListView1->append(path);
    useChosenFolder(m_out + u'/');
    auto *stopButton = namedChild<QPushButton>(form, "StopButton");
    // Stop while the second document's pages are being converted.
    QTimer watch;
    connect(&watch, &QTimer::timeout, &form, [&] {
        if (RunRows::stateOf(m_ui->ListView1->topLevelItem(1)) == RowState::Converting) {
            watch.stop();
            QTimer::singleShot(100, &form, [&] { QTest::mouseClick(stopButton, Qt::LeftButton); });
        }
    });
    watch.start(5);

    m_ui->PushButton2->click();

    QCOMPARE(m_dialogs.messages,
        QStringList(
            { "Stopped.\n\n1 file converted before the stop into " + m_out + "/\n\n1 file stopped, 1 not started." }));
    QCOMPARE(m_dialogs.errorReports, QStringList());
    QCOMPARE(pagesIn(m_out + QStringLiteral("/first.mobi")), 1);
    QCOMPARE(readFile(m_out + QStringLiteral("/long.mobi")), QByteArray("an older result"));
    QCOMPARE(conversionTreeEntries(m_out), QStringList({ "first.mobi", "long.mobi" }));
    QCOMPARE(m_ui->ListView1->count(), 3);
    QCOMPARE(m_ui->ListView1->itemText(2), long_);
    QCOMPARE(RunRows::stateOf(m_ui->ListView1->topLevelItem(0)), RowState::Converted);
    QCOMPARE(RunRows::stateOf(m_ui->ListView1->topLevelItem(1)), RowState::Stopped);
    QCOMPARE(RunRows::stateOf(m_ui->ListView1->topLevelItem(2)), RowState::None);
    QVERIFY(!stopButton->isVisible());
    QCOMPARE(m_ui->ProgressBar1->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(form.pointer(), Pointer::Default);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// The full QTest main rather than the GUI-less one, since these tests build and show a real
// window.
QTEST_MAIN(ConversionTest)
#include "test_conversion.moc"

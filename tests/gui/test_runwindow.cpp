/*
 * Drives the main window through whole conversion runs with the fake tool chain from
 * WindowRunFixture, and checks both what the user sees and what is left on disk. Each test builds
 * the window with start(), lists documents with source(), may hand watch() a callback that returns
 * false until its moment comes and true once it has acted, and then clicks PushButton2. The checks
 * after that click expect the run and its closing message to be over. ScriptedDialogs records
 * messages and questions and answers them from queues filled before the click. RecordingShell
 * records the files and folders the window asked to open.
 */
#include "app/ui/form1.h"
#include "app/ui/runrows.h"
#include "base/settingsstore.h"
#include "support/conversionfakes.h"
#include "support/filecontents.h"
#include "support/form1controls.h"
#include "support/scripteddialogs.h"
#include "support/windowrunfixture.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// True while a process was started with this argument (the fake tools get
// the document's path as their first), as /proc tells.
bool processHasArgument(const QString &argument)
{
#ifdef Q_OS_LINUX
    // The name is encoded the way the system encodes file names, so it can be compared byte for
    // byte with what /proc holds.
    const QByteArray wanted = QFile::encodeName(argument);
    // Every entry is tried, not only the numeric ones: an entry with no readable cmdline fails to
    // open and is passed over.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // cmdline holds the arguments separated by NUL bytes, so splitting on '\0' matches only an
        // argument equal to the path, not one that merely contains it.
        if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().split('\0').contains(wanted))
            return true;
    }
#else
    Q_UNUSED(argument);
#endif
    // Without /proc the answer is always no.
    return false;
}

} // namespace

// The window through whole runs of the fake tool set: Stop, closing during a
// run, the rows' states and the closing message. The book choices have
// tests of their own (test_bookchoices).
class RunWindowTest : public QObject, private WindowRunFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void stopEndsTheRunAndKeepsWhatWasMade_data();
    void stopEndsTheRunAndKeepsWhatWasMade();
    void closingDuringARunAsks_data();
    void closingDuringARunAsks();
    void rowsShowHowTheirDocumentsFare();
    void convertedRowsOfferTheBook();
    void finishMessageOffersTheFolder_data();
    void finishMessageOffersTheFolder();

private:
    QStringList rowTexts() const;
    QList<RowState> rowStates() const;
    QTreeWidgetItem *row(int index) const;
    // Asks for the list's context menu over a row; answers the menu's entries
    // (none when no menu opened) after choosing the one named choose.
    QStringList contextMenu(int rowIndex, const QString &choose);
};

void RunWindowTest::initTestCase()
{
    // A failure here stops the whole class at once, instead of letting each test fail on its own.
    QVERIFY(m_tools.isValid());
}

void RunWindowTest::init()
{
    // Runs before every test function and before every data row, so each run starts from a freshly
    // prepared fixture.
    prepare();
}

void RunWindowTest::cleanup()
{
    // Runs after every test, also after one whose check failed and returned early.
    stopWatching();
}

QStringList RunWindowTest::rowTexts() const
{
    QStringList texts;
    // itemText counts positions from 1 to count(), while rowStates and row use topLevelItem's
    // index from 0.
    for (int position = 1; position <= m_ui->ListView1->count(); ++position)
        texts << m_ui->ListView1->itemText(position);
    return texts;
}

QList<RowState> RunWindowTest::rowStates() const
{
    QList<RowState> states;
    for (int i = 0; i < m_ui->ListView1->topLevelItemCount(); ++i)
        states << RunRows::stateOf(row(i));
    return states;
}

QTreeWidgetItem *RunWindowTest::row(int index) const
{
    return m_ui->ListView1->topLevelItem(index);
}

QStringList RunWindowTest::contextMenu(int rowIndex, const QString &choose)
{
    QStringList entries;
    QTimer popupWatch;
    // sendEvent does not return while the menu is open, so the menu has to be read and answered
    // from this timer, which fires inside the menu's own event loop.
    connect(&popupWatch, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped first, so that no later tick reads the same menu again while the key is being
        // handled.
        popupWatch.stop();
        for (QAction *action : menu->actions()) {
            // A disabled entry is recorded with a suffix, e.g. "Open Book (disabled)" once the
            // book file is gone.
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
            if (action->text() == choose)
                menu->setActiveAction(action);
        }
        // Return triggers the entry made active above, and Escape closes the menu with nothing
        // chosen when choose is empty.
        QTest::keyClick(menu, choose.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    // Started before the event is sent; if no menu ever opens, the timer is destroyed when this
    // method returns and entries stays empty.
    popupWatch.start(5);
    QWidget *viewport = m_ui->ListView1->viewport();
    const QPoint at = m_ui->ListView1->visualItemRect(row(rowIndex)).center();
    // The event carries the row's centre both in viewport coordinates and in global ones, as a
    // real right click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &event);
    // A menu that opened has been answered once sendEvent returns.
    return entries;
}

void RunWindowTest::stopEndsTheRunAndKeepsWhatWasMade_data()
{
    // The same run is stopped once with the Stop button and once with Esc pressed in the list.
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Stop button") << false;
    QTest::newRow("Esc key") << true;
}

void RunWindowTest::stopEndsTheRunAndKeepsWhatWasMade()
{
    QFETCH(bool, byKey);
    Form1 &form = start();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *stopButton = namedChild<QPushButton>(form, "StopButton");
    QCOMPARE(stopButton->text(), QStringLiteral("Stop"));
    QVERIFY(!stopButton->isVisible());
    // The idle geometry is kept so the checks can show that the bar makes room for Stop during the
    // run and gets its place back afterwards.
    const QRect idleBar = m_ui->ProgressBar1->geometry();
    source(QStringLiteral("first.djvu"), "fine");
    // SLOWER makes the fake image converter sleep for 60 seconds, long enough for the stop to land
    // in the middle of it; never.djvu is never reached.
    const QString slow = source(QStringLiteral("slow.djvu"), "SLOWER");
    source(QStringLiteral("never.djvu"));
    // An older book under the slow document's name must come through the stop with its content
    // unchanged.
    QVERIFY(writeFile(m_out + QStringLiteral("/slow.mobi"), "old slow"));
    const QStringList listed = rowTexts();
    bool stopShown = false;
    bool barClear = false;
    // Stop while the slow document's first tool runs.
    watch([&] {
        // Three log lines for first.djvu's tools plus one for slow.djvu's first tool make four,
        // and together with the Converting mark they show that the slow tool is running.
        if (logLines().size() < 4 || RunRows::stateOf(row(1)) != RowState::Converting)
            return false;
        stopShown = stopButton->isVisible();
        // The bar must not overlap the shown Stop button and must keep its left edge, so any room
        // Stop needs comes from the bar's right-hand side.
        barClear = !m_ui->ProgressBar1->geometry().intersects(stopButton->geometry())
            && m_ui->ProgressBar1->geometry().left() == idleBar.left();
        if (byKey)
            QTest::keyClick(m_ui->ListView1, Qt::Key_Escape);
        else
            QTest::mouseClick(stopButton, Qt::LeftButton);
        return true;
    });

    m_ui->PushButton2->click();

    QVERIFY(stopShown);
    QVERIFY(barClear);
    // One file finished before the stop, one was stopped and one was never started.
    QCOMPARE(m_dialogs.messages,
        QStringList(
            { "Stopped.\n\n1 file converted before the stop into " + m_out + "/\n\n1 file stopped, 1 not started." }));
    QVERIFY(m_dialogs.messages.first().startsWith(QStringLiteral("Stopped.")));
    // No process is left that still has the slow document's path among its arguments.
    QVERIFY2(!processHasArgument(slow), "the tool outlived the stop");
    // Still four lines: no tool was started after the stop.
    QCOMPARE(logLines().size(), 4);
    QCOMPARE(readFile(m_out + QStringLiteral("/slow.mobi")), QByteArray("old slow"));
    // The output folder holds only the finished book and the untouched old one, and the run's work
    // folder is emptied.
    QCOMPARE(conversionTreeEntries(m_out), QStringList({ "first.mobi", "slow.mobi" }));
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
    QCOMPARE(rowTexts(), listed);
    // The row the run never reached goes back to having no mark.
    QCOMPARE(rowStates(), QList<RowState>({ RowState::Converted, RowState::Stopped, RowState::None }));
    QVERIFY(!stopButton->isVisible());
    QCOMPARE(m_ui->ProgressBar1->geometry(), idleBar);
    QCOMPARE(m_ui->ProgressBar1->text(), QStringLiteral("Progress Bar"));
    QCOMPARE(form.pointer(), Pointer::Default);
}

void RunWindowTest::closingDuringARunAsks_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("No keeps the window and the run") << false;
    QTest::newRow("Yes ends the run and closes") << true;
}

void RunWindowTest::closingDuringARunAsks()
{
    QFETCH(bool, quit);
    Form1 &form = start();
    const QString slow = source(QStringLiteral("slow.djvu"), "SLOW");
    source(QStringLiteral("next.djvu"));
    // Queued before the click, because the question comes while the run is going on.
    m_dialogs.questionAnswers.enqueue(quit);
    bool stillConverting = false;
    // Closes the window as soon as the first tool has been logged, i.e. while slow.djvu is still
    // converting.
    watch([&] {
        if (logLines().size() < 1)
            return false;
        form.close();
        // Checked right after close() returns, when the question has been answered. With No, the
        // slow tool must still be running.
        stillConverting = !quit && processHasArgument(slow);
        return true;
    });

    m_ui->PushButton2->click();

    QCOMPARE(m_dialogs.questions, QStringList { QStringLiteral("Stop converting and quit?") });
    QCOMPARE(form.isVisible(), !quit);
    if (quit) {
        QCOMPARE(m_dialogs.messages, QStringList());
        QCOMPARE(conversionTreeEntries(m_out), QStringList());
        QVERIFY(!processHasArgument(slow));
    } else {
        QVERIFY(stillConverting);
        // With No the run goes on to its usual end and converts both documents.
        QCOMPARE(m_dialogs.messages, QStringList({ "Done.\n\n2 files converted into " + m_out + "/" }));
        QCOMPARE(conversionTreeEntries(m_out), QStringList({ "next.mobi", "slow.mobi" }));
    }
    // No run folder is left either way.
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

void RunWindowTest::rowsShowHowTheirDocumentsFare()
{
    start();
    source(QStringLiteral("slow.djvu"), "SLOW");
    // The marker makes the second tool fail for this document.
    source(QStringLiteral("bad.djvu"), "FAIL-tiff2pdf.exe");
    // Appended straight to the list, with no file behind it.
    m_ui->ListView1->append(m_in + QStringLiteral("/missing.djvu"));
    QList<RowState> whileFirstRuns;
    QString firstTooltip;
    watch([&] {
        // Taken while exactly one tool has started, i.e. during the first document.
        if (logLines().size() != 1)
            return false;
        whileFirstRuns = rowStates();
        firstTooltip = row(0)->toolTip(0);
        return true;
    });

    m_ui->PushButton2->click();

    QCOMPARE(whileFirstRuns, QList<RowState>({ RowState::Converting, RowState::Waiting, RowState::Waiting }));
    QVERIFY(firstTooltip.startsWith(QStringLiteral("Converting")));
    QCOMPARE(m_dialogs.messages.size(), 1);
    // The message's lines are "Done.", an empty line, the count converted, an empty line, the
    // count of failures, and then one "name: reason" line for each failure.
    const QStringList lines = m_dialogs.messages.first().split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("Done."));
    QCOMPARE(lines.at(2), "1 file converted into " + m_out + "/");
    QCOMPARE(lines.at(4), QStringLiteral("2 of 3 files could not be converted:"));
    QVERIFY(lines.at(5).startsWith(QStringLiteral("bad.djvu: ")));
    // The reason is whatever the window makes of the tool's failure; the test only needs it to be
    // non-empty and to be the same text the row's tooltip shows.
    const QString badReason = lines.at(5).mid(QStringLiteral("bad.djvu: ").size());
    QVERIFY(!badReason.isEmpty());

    // A document that does not exist is marked Failed like one whose tool failed.
    QCOMPARE(rowStates(), QList<RowState>({ RowState::Converted, RowState::Failed, RowState::Failed }));
    QCOMPARE(row(0)->toolTip(0), "Converted: " + m_out + "/slow.mobi");
    QCOMPARE(row(1)->toolTip(0), "Failed: " + badReason);
    QCOMPARE(row(2)->toolTip(0), QStringLiteral("Failed: the document does not exist"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!row(i)->icon(0).isNull());
    // The rows still show nothing but their paths.
    QCOMPARE(rowTexts(), QStringList({ m_in + "/slow.djvu", m_in + "/bad.djvu", m_in + "/missing.djvu" }));

    // The next run starts every row afresh.
    watch([&] {
        if (logLines().size() != 4)
            return false;
        whileFirstRuns = rowStates();
        return true;
    });
    m_ui->PushButton2->click();
    // The first row is Converting again and the others Waiting, not the marks left by the first
    // run.
    QCOMPARE(whileFirstRuns, QList<RowState>({ RowState::Converting, RowState::Waiting, RowState::Waiting }));
}

void RunWindowTest::convertedRowsOfferTheBook()
{
    start();
    source(QStringLiteral("story.djvu"));
    m_ui->ListView1->append(m_in + QStringLiteral("/missing.djvu"));
    m_ui->PushButton2->click();
    QCOMPARE(rowStates(), QList<RowState>({ RowState::Converted, RowState::Failed }));

    const QStringList entries { QStringLiteral("Open Book"), QStringLiteral("Show in Folder") };
    // The menu entries are listed before one is chosen, so every call answers the same entries.
    QCOMPARE(contextMenu(0, QStringLiteral("Open Book")), entries);
    QCOMPARE(m_shell.openedFiles, QStringList { m_out + QStringLiteral("/story.mobi") });
    QCOMPARE(contextMenu(0, QStringLiteral("Show in Folder")), entries);
    // The folder is opened in the platform's native form of the output path, without a trailing
    // separator.
    QCOMPARE(m_shell.openedFolders, QStringList { QDir::toNativeSeparators(m_out) });
    // A failed row has no book, and no menu opens on it.
    QCOMPARE(contextMenu(1, QString()), QStringList());

    // A book removed since cannot be opened; its folder still can.
    QVERIFY(QFile::remove(m_out + QStringLiteral("/story.mobi")));
    // Asking for the menu again only records the disabled entry; nothing more is opened.
    QCOMPARE(contextMenu(0, QString()), QStringList({ "Open Book (disabled)", "Show in Folder" }));
    QCOMPARE(m_shell.openedFiles.size(), 1);
}

void RunWindowTest::finishMessageOffersTheFolder_data()
{
    // setup picks the documents, chooseAction is the queued answer to an offered action, and
    // offered and opened are the expected results.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("chooseAction");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("opened");
    QTest::newRow("one folder, opened") << "folder" << true << true << true;
    QTest::newRow("one folder, OK") << "folder" << false << true << false;
    QTest::newRow("beside sources in two folders") << "beside" << true << false << false;
    QTest::newRow("nothing converted") << "failed" << true << false << false;
}

void RunWindowTest::finishMessageOffersTheFolder()
{
    QFETCH(QString, setup);
    QFETCH(bool, chooseAction);
    QFETCH(bool, offered);
    QFETCH(bool, opened);
    start();
    QString expected;
    if (setup == QLatin1String("folder")) {
        source(QStringLiteral("a.djvu"));
        source(QStringLiteral("b.djvu"));
        expected = "Done.\n\n2 files converted into " + m_out + "/";
    } else if (setup == QLatin1String("beside")) {
        source(QStringLiteral("one/a.djvu"));
        source(QStringLiteral("two/b.djvu"));
        // Option2 writes each book beside its source; with the sources in two folders there is no
        // single folder to offer.
        m_ui->Option2->click();
        expected = QStringLiteral("Done.\n\n2 files converted.");
    } else {
        m_ui->ListView1->append(m_in + QStringLiteral("/missing.djvu"));
        expected = QStringLiteral(
            "Done.\n\n1 of 1 files could not be converted:\nmissing.djvu: the document does not exist");
    }
    // Queued in every row, also where no action is offered.
    m_dialogs.actionAnswers.enqueue(chooseAction);

    m_ui->PushButton2->click();

    QCOMPARE(m_dialogs.messages, QStringList { expected });
    QCOMPARE(m_dialogs.offeredActions, offered ? QStringList { QStringLiteral("Open Folder") } : QStringList());
    // Unlike the context menu, the finish message opens the output folder with a trailing slash.
    QCOMPARE(m_shell.openedFolders, opened ? QStringList { m_out + u'/' } : QStringList());
}

QTEST_MAIN(RunWindowTest)
#include "test_runwindow.moc"

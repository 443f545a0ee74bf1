/*
 * Builds and runs the main window: createControls places every control at positions converted from
 * twips, then Form_Load must run once to apply the skin, load the hand cursor and restore the
 * stored folder, options and book choices. Each click and edit handler writes its change straight
 * back to the settings store. The window is also the ConversionHost of m_conversionRun, which
 * reads documents, destination and options from it and reports back through setBusy and the item
 * calls, passed on to RunRows. An event filter on the buttons and containers switches the pointer
 * between the hand and the arrow.
 */
#include "app/ui/form1.h"

#include "app/samples.h"
#include "app/ui/bookchoices.h"
#include "app/ui/bookmenu.h"
#include "app/ui/runrows.h"
#include "app/ui/stopcontrol.h"
#include "app/ui/textprogressbar.h"
#include "base/applicationtitle.h"
#include "base/errortrap.h"
#include "base/settings.h"
#include "base/ui/cursorfile.h"
#include "convert/bookcheck.h"
#include "convert/runoutcome.h"
#include "convert/toolsource.h"
#include "input/addallcommand.h"
#include "input/addfilescommand.h"
#include "input/browseforfolder.h"
#include "input/ui/filelistview.h"
#include "platform/desktopshell.h"
#include "platform/dialogs.h"
#include "platform/fileattributes.h"
#include "platform/paths.h"
#include "platform/runtimeerror.h"
#include "platform/yield.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {
// The window was laid out in twips; 15 twips make one pixel.
constexpr int twips(int value)
{
    // Adding 7 before dividing rounds to the nearest pixel, with remainders 8 to 14 going up: 7300
    // gives 7307/15 = 487 where plain division gives 486, and an exact multiple such as 120 stays
    // at 8.
    return (value + 7) / 15;
}

QRect twipsRect(int left, int top, int width, int height)
{
    return { twips(left), twips(top), twips(width), twips(height) };
}

const QString ListTooltip = QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                           "Move | line to right and out of window to reveal full names.");

QFont windowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    return font;
}

QFont buttonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill the widget paints no Window background, so the palette colour alone would
    // not show.
    widget->setAutoFillBackground(true);
}
} // namespace

// m_reporter and m_conversionRun read from m_services, which is declared before them, so it is
// already moved in when they are built; an unset tool source or book check falls back to the
// built-in tools and checkBookPages.
Form1::Form1(Form1Services services, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_services(std::move(services))
    , m_reporter(m_services.dialogs, Settings::SupportAddress.read(m_services.settings))
    , m_conversionRun(*this, m_services.tools ? *m_services.tools : embeddedToolSource(),
          m_services.bookCheck ? m_services.bookCheck : BookCheck(checkBookPages), m_services.finishBook)
{
    setObjectName(QStringLiteral("Form1"));
    // 8040 by 6675 twips is 536 by 445 pixels, and the window cannot be resized.
    setFixedSize(twips(8040), twips(6675));
    createControls();
    // Choices are stored the moment they change; a store that cannot take
    // them would otherwise lose them without a word.
    m_services.settings.setWriteFailureHandler([this](const QString &file) {
        m_services.dialogs.message(QStringLiteral("Your settings cannot be saved in %1: the file or its folder "
                                                  "is read-only, or the disk is full.\n\nThe program works on, "
                                                  "but choices made now are forgotten when it closes.")
                                       .arg(QDir::toNativeSeparators(file)));
    });
}

Form1::~Form1()
{
    // The handler captures this; clearing it keeps the store, which the window only refers to,
    // from calling into a destroyed window.
    m_services.settings.setWriteFailureHandler({});
}

void Form1::createControls()
{
    // Every button gets mouse tracking and this window as its event filter, so moves over it reach
    // eventFilter without a pressed mouse button and set the hand pointer.
    auto button = [this](const QString &name, const QString &caption, QWidget *parent, QRect geometry) {
        auto *pushButton = new QPushButton(caption, parent);
        pushButton->setObjectName(name);
        pushButton->setFont(buttonFont());
        pushButton->setGeometry(geometry);
        pushButton->setMouseTracking(true);
        pushButton->installEventFilter(this);
        return pushButton;
    };

    ListView1 = new FileListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twipsRect(120, 120, 7800, 2535));
    ListView1->setFont(windowFont());
    ListView1->setToolTip(ListTooltip);
    // The column keeps its own width, so dragging its edge out of the window reveals long paths.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setWindowPointer(this);
    ListView1->setErrorReporter(&m_reporter);
    ListView1->setApplicationFolder(m_services.applicationFolder);
    ListView1->setDialogs(&m_services.dialogs);
    // RunRows works on the list view, so it is made only once ListView1 exists.
    m_runRows = std::make_unique<RunRows>(*ListView1);
    connect(ListView1, &FileListView::rowMenuRequested, this, &Form1::showRowMenu);

    ProgressBar1 = new TextProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsRect(120, 6160, 7800, 405));
    ProgressBar1->setText(QStringLiteral("Progress Bar"));

    PushButton1 = button(
        QStringLiteral("PushButton1"), QStringLiteral("Add DjVu File(s)"), this, twipsRect(120, 2740, 3840, 405));
    PushButton4 = button(QStringLiteral("PushButton4"), QStringLiteral("Add All DjVu File(s) In Folder"), this,
        twipsRect(4080, 2740, 3840, 405));
    PushButton6
        = button(QStringLiteral("PushButton6"), QStringLiteral("Clear List"), this, twipsRect(120, 3250, 3840, 405));
    PushButton7 = button(QStringLiteral("PushButton7"), QStringLiteral("Load Sample/Example Files"), this,
        twipsRect(4080, 3250, 3840, 405));

    Frame2 = new QGroupBox(QStringLiteral("Save Option"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipsRect(120, 3710, 7800, 1815));

    Option1 = new QRadioButton(QStringLiteral("Save results to this folder:"), Frame2);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(twipsRect(240, 300, 3615, 255));
    Option1->setChecked(true);

    Frame3 = new QGroupBox(Frame2);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(twipsRect(480, 510, 6840, 810));

    Text1 = new QLineEdit(Frame3);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(240, 300, 5670, 345));

    PushButton9 = button(QStringLiteral("PushButton9"), QStringLiteral("..."), Frame3, twipsRect(6000, 300, 600, 345));

    Option2 = new QRadioButton(QStringLiteral("Save results in folder of original file"), Frame2);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(twipsRect(240, 1410, 3615, 255));
    // Option1 spans 20 to 37 pixels down and Frame3 starts at twips(510) = 34, so Option1 is
    // raised to be drawn over that frame's border.
    Option1->raise();

    PushButton2 = button(
        QStringLiteral("PushButton2"), QStringLiteral("Start Converting"), this, twipsRect(120, 5640, 7800, 405));

    // Shown over the bar's right end only while a run goes.
    m_stopControl = new StopControl(button(QStringLiteral("StopButton"), QStringLiteral("Stop"), this, {}),
        ProgressBar1, [this] { m_conversionRun.stop(); });
    // Beside the second option, in the Save Option frame's free lower right
    // corner; the frame's border and a strip of its own background stay clear.
    m_bookChoices = new BookChoices(m_services.settings, Frame2);
    // Plain pixels in Frame2, unlike the twip rectangles: Option2 ends at 16 + 241 = 257, so the
    // choices start at 258 and end at 499 inside the frame's 520-pixel width, and 89 + 30 = 119
    // stays within its 121-pixel height.
    m_bookChoices->setGeometry(258, 89, 241, 30);
    // Right of the first option's caption, above the folder's frame: the
    // type size, clear of the inner frame's border, and "Recognise text".
    m_bookChoices->placeApart(QRect(288, 12, 104, 20), QRect(399, 17, 100, 17));

    for (QWidget *widget : { static_cast<QWidget *>(Frame2), static_cast<QWidget *>(Frame3),
             static_cast<QWidget *>(Option1), static_cast<QWidget *>(Option2), static_cast<QWidget *>(Text1) })
        widget->setFont(windowFont());
    for (QWidget *widget : { static_cast<QWidget *>(Frame2), static_cast<QWidget *>(Frame3),
             static_cast<QWidget *>(Option1), static_cast<QWidget *>(Option2) })
        setBackground(widget, Qt::white);
    // This runs after the fonts are set, since the caption's width comes from the bold window
    // font.
    fitOptionCaption();

    // The window and both frames are filtered too, so moving off a button onto bare background
    // brings the arrow back.
    for (QWidget *widget :
        { static_cast<QWidget *>(this), static_cast<QWidget *>(Frame2), static_cast<QWidget *>(Frame3) }) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }

    // Tab order is set explicitly, so it does not follow creation order: list, add buttons, Start,
    // the list buttons, then the folder controls and the options.
    QWidget::setTabOrder(ListView1, PushButton1);
    QWidget::setTabOrder(PushButton1, PushButton4);
    QWidget::setTabOrder(PushButton4, PushButton2);
    QWidget::setTabOrder(PushButton2, PushButton6);
    QWidget::setTabOrder(PushButton6, PushButton7);
    QWidget::setTabOrder(PushButton7, Text1);
    QWidget::setTabOrder(Text1, PushButton9);
    QWidget::setTabOrder(PushButton9, Option1);
    QWidget::setTabOrder(Option1, Option2);

    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(PushButton6, &QPushButton::clicked, this, &Form1::PushButton6_Click);
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton9, &QPushButton::clicked, this, &Form1::PushButton9_Click);
    // Both radio buttons share one handler, which stores both states and enables Frame3.
    connect(Option1, &QRadioButton::clicked, this, &Form1::Option_Click);
    connect(Option2, &QRadioButton::clicked, this, &Form1::Option_Click);
    // Every keystroke writes the folder to the settings; nothing else saves it.
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
}

void Form1::Form_Load()
{
    ErrorTrap trap(m_reporter, TrapLocation::FormLoad);
    trap.step(100, [&] { ApplySkin(); });
    const QString handCursorFile = m_services.applicationFolder + separatorText() + QStringLiteral("HAND-M.CUR");
    // The hand cursor is optional: without the file m_handCursor stays empty and setPointer falls
    // back to the arrow.
    if (trap.test(102, [&] { return PathExists(handCursorFile); }))
        trap.step(104, [&] { m_handCursor = loadCursorFile(handCursorFile); });
    trap.step(106, [&] { rollForHomePage(); });
    // Samples are captured only while the stored snapshot is empty.
    if (trap.test(108, [&] { return Settings::Snapshot.read(m_services.settings).isEmpty(); }))
        trap.step(108, [&] { CaptureSamples(m_services.settings, m_services.applicationFolder); });
    trap.step(130, [&] {
        setWindowTitle(ProductName);
        setWindowIcon(QIcon(QStringLiteral(":/assets/quarvel.png")));
        setApplicationTitle(DeriveApplicationTitle(ProductName));
    });
    trap.step(132, [&] { ListView1->setHeaderLabels({ QStringLiteral("DjVu File(s)") }); });
    trap.step(134, [&] { ListView1->header()->resizeSection(0, twips(7300)); });
    // The desktop path is passed to the read as the folder to use when none is stored.
    trap.step(136, [&] { Text1->setText(Settings::Text1.read(m_services.settings, m_services.desktopPath)); });
    // Option1 is set first: for stored true/false it is already checked and nothing changes; for
    // false/true Option1 is cleared quietly and checking Option2 runs Option_Click, which writes
    // both; for false/false neither ends checked and nothing is written.
    trap.step(138, [&] { setOptionValue(Option1, Settings::Option1.read(m_services.settings)); });
    trap.step(140, [&] { setOptionValue(Option2, Settings::Option2.read(m_services.settings)); });
    if (trap.test(142, [&] { return Option1->isChecked(); }))
        trap.step(144, [&] { Frame3->setEnabled(true); });
    else
        trap.step(146, [&] { Frame3->setEnabled(false); });
    // The book choices load after the window's own settings, outside the trap.
    m_bookChoices->load();
}

void Form1::ApplySkin()
{
    const QString skinFile = m_services.applicationFolder + separatorText() + QStringLiteral("x") + separatorText()
        + QStringLiteral("o.cjs");
    // Only a normal file counts, as a plain directory search finds it.
    const std::optional<int> attributes = readFileAttributes(skinFile);
    constexpr int notNormal = FileAttribute::Directory | FileAttribute::Hidden | FileAttribute::System;
    if (!attributes || (*attributes & notNormal))
        return;

    // The skin replaces the white backgrounds from createControls with the system button colour,
    // for the window and for every radio button and group box.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    setBackground(this, buttonFace);
    for (QWidget *child : findChildren<QWidget *>()) {
        if (qobject_cast<QRadioButton *>(child) || qobject_cast<QGroupBox *>(child))
            setBackground(child, buttonFace);
    }
    QFile styleSheet(skinFile);
    if (styleSheet.open(QIODevice::ReadOnly | QIODevice::Text))
        setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    // The style sheet can change the caption's font, so its width is fitted again.
    fitOptionCaption();
}

void Form1::fitOptionCaption()
{
    // The first option's caption reaches down over the inner frame's border;
    // it stays on top, no wider than its text, like a frame's own caption.
    Option1->ensurePolished();
    // Capped at the laid-out 241 pixels, twips(3615): a short caption shrinks to its text, a long
    // one keeps that width.
    Option1->resize(std::min(Option1->sizeHint().width(), twips(3615)), Option1->height());
}

void Form1::rollForHomePage()
{
    // The home page opens only when the roll draws 7, one of its hundred values.
    if (m_services.homePageRoll() == 7)
        m_services.shell.openUrl(Settings::HomePage.read(m_services.settings));
}

void Form1::setOptionValue(QRadioButton *option, bool selected)
{
    // An option already in the wanted state is left alone, and nothing is written.
    if (option->isChecked() == selected)
        return;
    if (selected) {
        option->setChecked(true);
        Option_Click();
        return;
    }
    // An auto-exclusive radio button cannot be unchecked directly, so exclusivity is switched off
    // around the change; this is how both options can end up unchecked.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void Form1::Option_Click()
{
    // Both states are written every time, since checking one option unchecks the other.
    Settings::Option1.write(m_services.settings, Option1->isChecked());
    Settings::Option2.write(m_services.settings, Option2->isChecked());
    Frame3->setEnabled(Option1->isChecked());
}

void Form1::Text1_Change()
{
    Settings::Text1.write(m_services.settings, Text1->text());
}

void Form1::PushButton1_Click()
{
    AddDjVuFiles(*ListView1, m_services.dialogs, m_reporter);
}

void Form1::PushButton2_Click()
{
    m_conversionRun.run();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Outside a run the window closes without asking; answering no keeps it open and the run
    // going.
    if (m_conversionRun.isConverting() && !m_services.dialogs.question(QStringLiteral("Stop converting and quit?"))) {
        event->ignore();
        return;
    }
    announceClosing();
    // cancel comes after the question, so a run is ended only once the user has agreed.
    m_conversionRun.cancel();
    QWidget::closeEvent(event);
}

void Form1::PushButton4_Click()
{
    AddAllDjVuFiles(*ListView1, m_services.dialogs, m_services.settings, *this, m_reporter);
}

void Form1::PushButton6_Click()
{
    ErrorTrap trap(m_reporter, TrapLocation::PushButton6);
    trap.step(100, [&] { ListView1->ClearList(); });
}

void Form1::PushButton7_Click()
{
    ErrorTrap trap(m_reporter, TrapLocation::PushButton7);
    trap.step(100, [&] {
        LoadSamples(
            *ListView1, m_services.dialogs, m_services.shell, m_services.settings, m_services.applicationFolder);
    });
}

void Form1::PushButton9_Click()
{
    ErrorTrap trap(m_reporter, TrapLocation::PushButton9);
    QString lastOutputFolder;
    trap.step(100, [&] {
        // The last picked folder, not Text1, is where the browser starts.
        lastOutputFolder = Settings::LastFolderDot.read(m_services.settings);
        lastOutputFolder = BrowseForFolder(m_services.dialogs, BrowseFolderTitle, lastOutputFolder);
    });
    // An empty result stores nothing and leaves Text1 as it is.
    if (trap.test(102, [&] { return lastOutputFolder.isEmpty(); }))
        return;
    trap.step(104, [&] { Settings::LastFolderDot.write(m_services.settings, lastOutputFolder); });
    // A folder without a trailing separator gets one, so after either branch Text1 ends in the
    // separator.
    if (trap.test(106, [&] { return !lastOutputFolder.endsWith(pathSeparator()); }))
        trap.step(106, [&] { Text1->setText(lastOutputFolder + pathSeparator()); });
    else
        trap.step(108, [&] { Text1->setText(lastOutputFolder); });
}

FileList &Form1::fileList()
{
    return *ListView1;
}

int Form1::documentCount() const
{
    return ListView1->count();
}

QString Form1::document(int position) const
{
    return ListView1->itemText(position);
}

Destination Form1::destination() const
{
    // With neither option checked, which setOptionValue allows, rule keeps Destination's default;
    // the folder is passed either way.
    Destination destination;
    destination.folder = Text1->text();
    if (Option1->isChecked())
        destination.rule = Destination::Rule::IntoFolder;
    else if (Option2->isChecked())
        destination.rule = Destination::Rule::BesideSource;
    return destination;
}

void Form1::showMessage(const QString &text)
{
    m_services.dialogs.message(text);
}

BookOptions Form1::bookOptions() const
{
    return m_bookChoices->options();
}

// A stored text that is no number keeps the default rather than stopping the run.
int Form1::stallSeconds() const
{
    try {
        return Settings::StallSeconds.read(m_services.settings);
    } catch (const RuntimeError &) {
        return Settings::StallSeconds.defaultValue();
    }
}

int Form1::progressLimitSeconds() const
{
    // Same fallback as stallSeconds: a RuntimeError from the read gives the setting's default.
    try {
        return Settings::ProgressLimitSeconds.read(m_services.settings);
    } catch (const RuntimeError &) {
        return Settings::ProgressLimitSeconds.defaultValue();
    }
}

void Form1::setBusy(bool busy)
{
    setPointer(busy ? Pointer::Hourglass : Pointer::Default);
    // The run sets it again for every item; its rows are marked once.
    if (busy == m_stopControl->isRunning())
        return;
    m_stopControl->setRunning(busy);
    // The run took the book choices as it started; a change now would show
    // a choice its books do not follow.
    m_bookChoices->setEnabled(!busy);
    // begin and end run only on a change: three items each calling setBusy(true) start the rows
    // once, and the first setBusy(false) ends them.
    if (busy)
        m_runRows->begin();
    else
        m_runRows->end();
}

void Form1::showOutcome(const RunOutcome &outcome)
{
    const QString folder = outcome.resultFolder();
    // With no result folder the message stands alone; otherwise it offers Open Folder, and the
    // folder opens only when that action is chosen.
    if (folder.isEmpty())
        m_services.dialogs.message(outcome.doneMessage());
    else if (m_services.dialogs.messageWithAction(outcome.doneMessage(), QStringLiteral("Open Folder")))
        m_services.shell.openFolder(folder);
}

void Form1::itemStarted(int position, const QString &source)
{
    m_runRows->started(position, source);
}

void Form1::itemProgress(const ItemProgress &progress)
{
    m_runRows->progressed(progress);
}

void Form1::itemFinished(const ItemReport &report)
{
    m_runRows->finished(report);
}

void Form1::showRowMenu(QTreeWidgetItem *row, const QPoint &globalPosition)
{
    // A row with no book gives an empty text and shows no menu.
    const QString book = RunRows::bookOf(row);
    if (!book.isEmpty())
        showBookMenu(book, m_services.shell, globalPosition, this);
}

ProgressBar &Form1::progressBar()
{
    return *ProgressBar1;
}

void Form1::setPointer(Pointer pointer)
{
    m_pointer = pointer;
    switch (pointer) {
    case Pointer::Default:
        setCursor(Qt::ArrowCursor);
        break;
    case Pointer::Custom:
        // Without a loaded hand cursor, the custom pointer is the arrow.
        setCursor(m_handCursor.value_or(QCursor(Qt::ArrowCursor)));
        break;
    case Pointer::Hourglass:
        setCursor(Qt::WaitCursor);
        break;
    }
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // When isBusy() holds, the filter leaves the pointer alone, so the hourglass set by setBusy
    // stays over the buttons too.
    if (event->type() != QEvent::MouseMove || isBusy())
        return QWidget::eventFilter(watched, event);

    // Only the buttons and the three containers have this filter, so any other watched QWidget is
    // one of those containers.
    if (qobject_cast<QPushButton *>(watched)) {
        setPointer(Pointer::Custom);
    } else if (auto *container = qobject_cast<QWidget *>(watched)) {
        // A move that a control passed up to its container is not a move
        // over the container's own background.
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (!container->childAt(position))
            setPointer(Pointer::Default);
    }
    // The event always goes on; the filter only changes the pointer.
    return QWidget::eventFilter(watched, event);
}

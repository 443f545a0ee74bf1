#pragma once

#include "base/errorreport.h"
#include "base/windowpointer.h"
#include "convert/conversionhost.h"
#include "convert/conversionrun.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BookChoices;
class DesktopShell;
class Dialogs;
class FileList;
class FileListView;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;
class RunRows;
class SettingsStore;
class StopControl;
class TextProgressBar;
class ToolSource;

// What the main window needs from outside; tests hand in scripted stand-ins.
struct Form1Services {
    Dialogs &dialogs;
    DesktopShell &shell;
    SettingsStore &settings;
    QString applicationFolder;
    // Draws 1 to 100 for the home-page roll.
    std::function<int()> homePageRoll;
    // The default output folder: the desktop with a trailing separator.
    std::function<QString()> desktopPath;
    // The run's tool set, book check and page pictures; unset, the tools
    // built into the program, the check of the finished book's pages and the
    // book's own page records. Tests hand in fakes.
    const ToolSource *tools = nullptr;
    BookCheck bookCheck = {};
    CalibreBookFinish finishBook = {};
};

// The main and only working window.
class Form1 : public QWidget, public WindowPointer, public ConversionHost {
    Q_OBJECT
public:
    explicit Form1(Form1Services services, QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up: skin, pointers, samples, captions, list column, stored options.
    void Form_Load();

    Pointer pointer() const override { return m_pointer; }
    void setPointer(Pointer pointer) override;

    // ConversionHost
    int documentCount() const override;
    QString document(int position) const override;
    Destination destination() const override;
    BookOptions bookOptions() const override;
    int stallSeconds() const override;
    int progressLimitSeconds() const override;
    ProgressBar &progressBar() override;
    void setBusy(bool busy) override;
    void showMessage(const QString &text) override;
    void showOutcome(const RunOutcome &outcome) override;
    ErrorReporter &errorReporter() override { return m_reporter; }
    void itemStarted(int position, const QString &source) override;
    void itemProgress(const ItemProgress &progress) override;
    void itemFinished(const ItemReport &report) override;

    // The document list, for callers that fill it (documents named at start-up).
    FileList &fileList();

public Q_SLOTS:
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton4_Click();
    void PushButton6_Click();
    void PushButton7_Click();
    void PushButton9_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing during a run asks first; closing then ends the running tool
    // and lets the run remove its tool set and intermediates before the
    // program quits.
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void ApplySkin();
    void fitOptionCaption();
    void rollForHomePage();
    void Option_Click();
    void Text1_Change();
    // Selects or deselects an option as assigning its value does: selecting
    // runs the click handler, deselecting may leave neither option selected.
    void setOptionValue(QRadioButton *option, bool selected);
    void showRowMenu(QTreeWidgetItem *row, const QPoint &globalPosition);

    // The controls are the window's own; tests find them by their object
    // names, which stay as the layout names them.
    FileListView *ListView1 = nullptr;
    TextProgressBar *ProgressBar1 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QPushButton *PushButton4 = nullptr;
    QPushButton *PushButton6 = nullptr;
    QPushButton *PushButton7 = nullptr;
    QPushButton *PushButton9 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QLineEdit *Text1 = nullptr;
    // Beside the layout's controls: the run's Stop button (object name
    // "StopButton") and the book choices in the Save Option frame.
    BookChoices *m_bookChoices = nullptr;
    StopControl *m_stopControl = nullptr;

    Form1Services m_services;
    ErrorReporter m_reporter;
    Pointer m_pointer = Pointer::Default;
    std::optional<QCursor> m_handCursor;
    std::unique_ptr<RunRows> m_runRows;
    ConversionRun m_conversionRun;
};

#pragma once

#include "app/errorreport.h"
#include "app/windowpointer.h"
#include "convert/conversionhost.h"
#include "convert/conversionrun.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <optional>

class DesktopShell;
class Dialogs;
class FileListView;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SettingsStore;
class TextProgressBar;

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

    FileList &fileList() override;
    bool isOption1Selected() const override;
    bool isOption2Selected() const override;
    QString outputFolderText() const override;
    ProgressBar &progressBar() override;
    WindowPointer &windowPointer() override { return *this; }
    Dialogs &dialogs() override { return m_services.dialogs; }
    ErrorReporter &errorReporter() override { return m_reporter; }

public Q_SLOTS:
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton4_Click();
    void PushButton6_Click();
    void PushButton7_Click();
    void PushButton9_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing during a run ends the running tool and lets the run remove its
    // tool set and intermediates before the program quits.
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

    Form1Services m_services;
    ErrorReporter m_reporter;
    Pointer m_pointer = Pointer::Default;
    std::optional<QCursor> m_handCursor;
    ConversionRun m_conversionRun { *this };
};

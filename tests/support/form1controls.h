#pragma once

// Header only: it reaches the window's headers, which only the window's
// tests link, not the support library.

#include "app/ui/form1.h"
#include "app/ui/textprogressbar.h"
#include "input/ui/filelistview.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The child of the given type and object name. A test cannot go on without
// it, so a missing or renamed control ends the test program with its name.
template <typename Control> Control *namedChild(const QObject &parent, const char *name)
{
    auto *control = parent.findChild<Control *>(QLatin1String(name));
    if (!control)
        qFatal("%s has no %s named %s", qPrintable(parent.objectName()), Control::staticMetaObject.className(), name);
    return control;
}

// Form1's controls, found by the object names the window gives them, as a
// script or an accessibility tool finds them; the window keeps its own
// pointers private.
struct Form1Controls {
    explicit Form1Controls(const Form1 &form)
        : ListView1(namedChild<FileListView>(form, "ListView1"))
        , ProgressBar1(namedChild<TextProgressBar>(form, "ProgressBar1"))
        , PushButton1(namedChild<QPushButton>(form, "PushButton1"))
        , PushButton2(namedChild<QPushButton>(form, "PushButton2"))
        , PushButton4(namedChild<QPushButton>(form, "PushButton4"))
        , PushButton6(namedChild<QPushButton>(form, "PushButton6"))
        , PushButton7(namedChild<QPushButton>(form, "PushButton7"))
        , PushButton9(namedChild<QPushButton>(form, "PushButton9"))
        , Frame2(namedChild<QGroupBox>(form, "Frame2"))
        , Frame3(namedChild<QGroupBox>(form, "Frame3"))
        , Option1(namedChild<QRadioButton>(form, "Option1"))
        , Option2(namedChild<QRadioButton>(form, "Option2"))
        , Text1(namedChild<QLineEdit>(form, "Text1"))
    {
    }

    FileListView *ListView1;
    TextProgressBar *ProgressBar1;
    QPushButton *PushButton1;
    QPushButton *PushButton2;
    QPushButton *PushButton4;
    QPushButton *PushButton6;
    QPushButton *PushButton7;
    QPushButton *PushButton9;
    QGroupBox *Frame2;
    QGroupBox *Frame3;
    QRadioButton *Option1;
    QRadioButton *Option2;
    QLineEdit *Text1;
};

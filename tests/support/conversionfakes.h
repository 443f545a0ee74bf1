#pragma once

#include "app/errorreport.h"
#include "app/windowpointer.h"
#include "convert/conversionhost.h"
#include "convert/progressbar.h"
#include "convert/toolsource.h"
#include "support/memoryfilelist.h"
#include "support/scripteddialogs.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// The tool set of the tests of the run: the fake tool of tests/helpers under
// each tool's name, a small plug-in file, and the converter archive zipped at
// test time around the fake ebook-convert.exe.
class FakeToolSource : public ToolSource {
public:
    FakeToolSource();

    bool isValid() const { return m_valid; }
    const std::vector<ToolFile> &files() const override { return m_files; }
    std::unique_ptr<QIODevice> open(int resourceId) const override;

    // Resource ids that open() pretends not to carry.
    QList<int> missing;
    // The bytes staged for a resource, for comparing with a deployed file.
    QByteArray contents(int resourceId) const;

private:
    QString stagedPath(int resourceId) const;

    QTemporaryDir m_stage;
    std::vector<ToolFile> m_files;
    bool m_valid = false;
};

// A progress bar that remembers every value and text it was given.
class RecordingProgressBar : public ProgressBar {
public:
    QList<int> values;
    QStringList texts;

    int value() const override { return m_value; }
    void setValue(int value) override;
    QString text() const override { return m_text; }
    void setText(const QString &text) override;

private:
    int m_value = 0;
    QString m_text = QStringLiteral("Progress Bar");
};

class RecordingPointer : public WindowPointer {
public:
    QList<Pointer> history;

    Pointer pointer() const override { return m_pointer; }
    void setPointer(Pointer pointer) override;

private:
    Pointer m_pointer = Pointer::Default;
};

// A window without widgets: the list, the destination, the bar, the pointer
// and scripted dialogs, with a hook that runs at every yield of the run.
class FakeConversionHost : public ConversionHost {
public:
    FakeConversionHost();

    MemoryFileList list;
    bool option1 = true;
    bool option2 = false;
    QString folderText;
    RecordingProgressBar bar;
    RecordingPointer windowPointerState;
    ScriptedDialogs dialogsState;
    ErrorReporter reporter;
    std::function<void()> onYield;
    int yields = 0;

    FileList &fileList() override { return list; }
    bool isOption1Selected() const override { return option1; }
    bool isOption2Selected() const override { return option2; }
    QString outputFolderText() const override { return folderText; }
    ProgressBar &progressBar() override { return bar; }
    WindowPointer &windowPointer() override { return windowPointerState; }
    Dialogs &dialogs() override { return dialogsState; }
    ErrorReporter &errorReporter() override { return reporter; }
    void yield() override;
};

// The path of the fake tool program built beside the tests.
QString fakeToolProgram();

// Every entry under the folder, relative, "/"-separated, sorted; folders end in "/".
QStringList conversionTreeEntries(const QString &folder);

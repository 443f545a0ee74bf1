#pragma once

#include "base/errorreport.h"
#include "base/windowpointer.h"
#include "book/calibrebook.h"
#include "convert/conversionhost.h"
#include "convert/progressbar.h"
#include "convert/toolsource.h"
#include "platform/result.h"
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

    BookOptions options;
    // The host's progress limit, as the window reads it from its settings.
    int progressLimit = Settings::ProgressLimitSeconds.defaultValue();
    // Every item's report, in the order the run finished them.
    QList<ItemReport> reports;
    QList<ItemProgress> progress;

    int documentCount() const override { return list.count(); }
    QString document(int position) const override { return list.itemText(position); }
    Destination destination() const override;
    BookOptions bookOptions() const override { return options; }
    int progressLimitSeconds() const override { return progressLimit; }
    ProgressBar &progressBar() override { return bar; }
    void setBusy(bool busy) override;
    void showMessage(const QString &text) override { dialogsState.message(text); }
    void showOutcome(const RunOutcome &outcome) override;
    ErrorReporter &errorReporter() override { return reporter; }
    void itemProgress(const ItemProgress &step) override { progress << step; }
    void itemFinished(const ItemReport &report) override { reports << report; }
    void yield() override;
};

// The path of the fake tool program built beside the tests.
QString fakeToolProgram();

// The book check of the tests of the run: the fake tools' books pass unless
// their source asked for a short book with the text SHORT-BOOK.
Result<> fakeBookCheck(const QString &bookPath, BookFormat, int expectedPages);

// The rewrite of calibre's book in the tests of the run: the fake books are
// no MOBI, so nothing is changed; they keep "calibre's" pictures only when
// their source asks for it with the text CALIBRE-PICTURES.
Result<> fakeFinishBook(const QString &bookPath, BookFormat, const CalibreBookChanges &changes);

// Every entry under the folder, relative, "/"-separated, sorted; folders end in "/".
QStringList conversionTreeEntries(const QString &folder);

#pragma once

#include "app/errorreport.h"
#include "app/windowpointer.h"
#include "batch/terminalprogressbar.h"
#include "convert/conversionhost.h"
#include "input/filelist.h"
#include "platform/dialogs.h"

#include <QStringList>

// The conversion run's host on a terminal: the documents of the command
// line, the destination of --out, the bar on stderr, messages on stdout and
// error reports on stderr. Nothing is ever asked: there is no one to answer.
class BatchHost : public ConversionHost, public FileList, public WindowPointer, public Dialogs {
public:
    BatchHost(QStringList documents, QString outputFolder);

    // ConversionHost
    FileList &fileList() override { return *this; }
    bool isOption1Selected() const override { return !m_outputFolder.isEmpty(); }
    bool isOption2Selected() const override { return m_outputFolder.isEmpty(); }
    QString outputFolderText() const override { return m_outputFolder; }
    ProgressBar &progressBar() override { return m_bar; }
    WindowPointer &windowPointer() override { return *this; }
    Dialogs &dialogs() override { return *this; }
    ErrorReporter &errorReporter() override { return m_reporter; }

    // FileList
    int count() const override { return int(m_documents.size()); }
    QString itemText(int position) const override;
    void append(const QString &path) override { m_documents.append(path); }

    // WindowPointer
    Pointer pointer() const override { return m_pointer; }
    void setPointer(Pointer pointer) override { m_pointer = pointer; }

    // Dialogs
    void message(const QString &text) override;
    bool question(const QString &text) override;
    void errorReport(const QString &text) override;
    QString openFiles(const QString &title, const QString &filter) override;
    QString browseForFolder(const QString &title, const QString &startFolder) override;

private:
    QStringList m_documents;
    QString m_outputFolder;
    TerminalProgressBar m_bar;
    ErrorReporter m_reporter;
    Pointer m_pointer = Pointer::Default;
};

#pragma once

#include "platform/desktopshell.h"
#include "platform/dialogs.h"

#include <QQueue>
#include <QStringList>

// Dialogs answered from a script; every shown text is recorded.
class ScriptedDialogs : public Dialogs {
public:
    // Answers, consumed in order; an empty queue answers No / cancel.
    QQueue<bool> questionAnswers;
    QQueue<QString> openFilesAnswers; // in the common-dialog form; "!too-many" raises the buffer error
    QQueue<QString> browseAnswers;
    QQueue<bool> actionAnswers; // true chooses a message's action button

    // Every message's text goes to messages; those offered with an action
    // button also put the button's caption here, in the same order.
    QStringList offeredActions;

    QStringList messages;
    QStringList questions;
    QStringList errorReports;
    QStringList browseStartFolders;

    void message(const QString &text) override { messages << text; }
    bool messageWithAction(const QString &text, const QString &actionText) override;
    bool question(const QString &text) override;
    void errorReport(const QString &text) override { errorReports << text; }
    QString openFiles(const QString &title, const QString &filter) override;
    QString browseForFolder(const QString &title, const QString &startFolder) override;
};

// Records what the program asked the desktop to open.
class RecordingShell : public DesktopShell {
public:
    QStringList openedFolders;
    QStringList openedFiles;
    QStringList openedUrls;

    void openFolder(const QString &path) override { openedFolders << path; }
    void openFile(const QString &path) override { openedFiles << path; }
    void openUrl(const QString &url) override { openedUrls << url; }
};

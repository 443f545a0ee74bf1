#pragma once

#include <QString>

// Every modal dialog the program shows goes through this interface, so the
// window can be driven by scripted answers in tests.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Information with an OK button and no icon, captioned with the application title.
    virtual void message(const QString &text) = 0;
    // message() with a second button that offers what the text leads to
    // (actionText, "Open Folder"); true when that button was chosen. Where no
    // such button can be shown, the plain message, and false.
    virtual bool messageWithAction(const QString &text, const QString & /*actionText*/)
    {
        message(text);
        return false;
    }
    // Yes/No question without icon, captioned with the application title; true for Yes.
    virtual bool question(const QString &text) = 0;
    // The error report: caption "Application Error", warning icon, OK button.
    virtual void errorReport(const QString &text) = 0;

    // Multiple-selection file-open dialog. Answers in the classic common-dialog
    // form: empty when cancelled, one full path for a single file, otherwise the
    // folder followed by the chosen names, all separated by NUL characters.
    // Files chosen from several folders (from a dialog's recent files or a
    // search) come as an empty folder followed by their full paths.
    // Throws RuntimeError ErrorNumber::DialogBufferTooSmall when the selection
    // could not be returned whole.
    virtual QString openFiles(const QString &title, const QString &filter) = 0;

    // Folder browser opening at startFolder; the chosen folder, or empty when cancelled.
    virtual QString browseForFolder(const QString &title, const QString &startFolder) = 0;
};

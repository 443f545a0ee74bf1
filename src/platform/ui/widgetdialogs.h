#pragma once

#include "platform/dialogs.h"

class QWidget;

// The program's dialogs as Qt message boxes and file dialogs.
class WidgetDialogs : public Dialogs {
public:
    void setOwner(QWidget *owner) { m_owner = owner; }

    void message(const QString &text) override;
    bool messageWithAction(const QString &text, const QString &actionText) override;
    bool question(const QString &text) override;
    void errorReport(const QString &text) override;
    QString openFiles(const QString &title, const QString &filter) override;
    QString browseForFolder(const QString &title, const QString &startFolder) override;

    // The classic common-dialog answer for a list of chosen files.
    static QString commonDialogResult(const QStringList &chosenFiles);

private:
    QWidget *m_owner = nullptr;
};

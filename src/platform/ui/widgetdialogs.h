#pragma once

#include "platform/dialogs.h"

#include <functional>

class QWidget;

// The program's dialogs as Qt message boxes and file dialogs.
class WidgetDialogs : public Dialogs {
public:
    // title gives the caption of the plain messages and questions when each
    // is shown: the program sets its title at start-up, after the dialogs exist.
    explicit WidgetDialogs(std::function<QString()> title);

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
    std::function<QString()> m_title;
    QWidget *m_owner = nullptr;
};

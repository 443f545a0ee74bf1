/*
 * Shows the program's messages, questions, error reports and file and folder pickers as modal Qt
 * dialogs over the owner widget, or as top-level windows while no owner is set. Plain messages and
 * questions read their caption from the title callback at the moment they open, while the error
 * report always uses a fixed caption. Chosen files come back as one string in the classic
 * common-dialog form built by commonDialogResult, and a chosen folder comes back with native
 * separators.
 */
#include "platform/ui/widgetdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

WidgetDialogs::WidgetDialogs(std::function<QString()> title)
    : m_title(std::move(title))
{
}

void WidgetDialogs::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, m_title(), text, QMessageBox::Ok, m_owner);
    box.exec();
}

bool WidgetDialogs::messageWithAction(const QString &text, const QString &actionText)
{
    QMessageBox box(QMessageBox::NoIcon, m_title(), text, QMessageBox::Ok, m_owner);
    // Ok is both the default and the escape button, so Enter or closing the box gives false; only
    // a click on the action button gives true.
    QPushButton *action = box.addButton(actionText, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == action;
}

bool WidgetDialogs::question(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, m_title(), text, QMessageBox::Yes | QMessageBox::No, m_owner);
    return box.exec() == QMessageBox::Yes;
}

void WidgetDialogs::errorReport(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Application Error"), text, QMessageBox::Ok, m_owner);
    box.exec();
}

QString WidgetDialogs::openFiles(const QString &title, const QString &filter)
{
    return commonDialogResult(QFileDialog::getOpenFileNames(m_owner, title, QString(), filter));
}

QString WidgetDialogs::browseForFolder(const QString &title, const QString &startFolder)
{
    const QString chosen = QFileDialog::getExistingDirectory(m_owner, title, startFolder);
    return QDir::toNativeSeparators(chosen);
}

QString WidgetDialogs::commonDialogResult(const QStringList &chosenFiles)
{
    // No files, as after a cancelled dialog, give an empty string, and one file gives its full
    // path alone.
    if (chosenFiles.isEmpty())
        return {};
    if (chosenFiles.size() == 1)
        return QDir::toNativeSeparators(chosenFiles.first());

    // The classic form names one folder for the whole selection; a dialog
    // that offers recent files or a search can return files from several,
    // and then each goes with its full path behind an empty folder.
    const QString folder = QFileInfo(chosenFiles.first()).absolutePath();
    // Example: /a/x.txt and /a/y.txt give the parts "/a", "x.txt" and "y.txt" joined by NUL
    // characters, while /a/x.txt and /b/y.txt give an empty first part followed by both full
    // paths, all with native separators.
    const bool oneFolder = std::all_of(chosenFiles.cbegin(), chosenFiles.cend(),
        [&folder](const QString &file) { return QFileInfo(file).absolutePath() == folder; });
    QStringList parts { oneFolder ? QDir::toNativeSeparators(folder) : QString() };
    for (const QString &file : chosenFiles)
        parts << (oneFolder ? QFileInfo(file).fileName()
                            : QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    return parts.join(QChar(u'\0'));
}

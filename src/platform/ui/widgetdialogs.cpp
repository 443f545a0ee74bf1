#include "platform/ui/widgetdialogs.h"

#include "app/applicationtitle.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

void WidgetDialogs::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, m_owner);
    box.exec();
}

bool WidgetDialogs::question(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Yes | QMessageBox::No, m_owner);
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
    if (chosenFiles.isEmpty())
        return {};
    if (chosenFiles.size() == 1)
        return QDir::toNativeSeparators(chosenFiles.first());

    // Every file of one selection comes from the same folder.
    QStringList parts { QDir::toNativeSeparators(QFileInfo(chosenFiles.first()).absolutePath()) };
    for (const QString &file : chosenFiles)
        parts << QFileInfo(file).fileName();
    return parts.join(QChar(u'\0'));
}

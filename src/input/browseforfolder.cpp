/*
 * Wraps the platform's folder browser, cutting both the start folder and the answer at their first
 * NUL.
 */
#include "input/browseforfolder.h"

#include "platform/dialogs.h"

namespace {
QString untilNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}
} // namespace

QString BrowseForFolder(Dialogs &dialogs, const QString &title, const QString &startFolder)
{
    return untilNul(dialogs.browseForFolder(title, untilNul(startFolder)));
}

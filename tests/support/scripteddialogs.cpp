/*
 * Stands in for the program's dialogs: each call takes its answer from a queue the test filled
 * beforehand and records what was shown, and an empty queue answers false or an empty string.
 */
#include "support/scripteddialogs.h"

#include "platform/runtimeerror.h"

bool ScriptedDialogs::messageWithAction(const QString &text, const QString &actionText)
{
    messages << text;
    offeredActions << actionText;
    // Both lists grow together, so offeredActions[i] belongs to the message that was recorded with
    // it.
    return !actionAnswers.isEmpty() && actionAnswers.dequeue();
}

bool ScriptedDialogs::question(const QString &text)
{
    questions << text;
    return !questionAnswers.isEmpty() && questionAnswers.dequeue();
}

QString ScriptedDialogs::openFiles(const QString &, const QString &)
{
    const QString answer = openFilesAnswers.isEmpty() ? QString() : openFilesAnswers.dequeue();
    // Instead of answering, this marker makes the call throw the DialogBufferTooSmall error.
    if (answer == QLatin1String("!too-many"))
        throw RuntimeError(ErrorNumber::DialogBufferTooSmall, QStringLiteral("The file name buffer is too small"));
    return answer;
}

QString ScriptedDialogs::browseForFolder(const QString &, const QString &startFolder)
{
    browseStartFolders << startFolder;
    return browseAnswers.isEmpty() ? QString() : browseAnswers.dequeue();
}

#include "input/documentrefusals.h"

#include "base/documentcheck.h"
#include "platform/dialogs.h"

#include <QFileInfo>

bool DocumentRefusals::admit(const QString &path)
{
    // Existence is asked of the file system's entry alone (no open), so a
    // FIFO is seen as one and not waited on.
    if (!QFileInfo::exists(path))
        return true;
    const Result<> document = checkDocument(path);
    if (document)
        return true;
    m_lines << path + QStringLiteral(": ") + document.reason();
    return false;
}

QString DocumentRefusals::message(int listedPaths) const
{
    QString text = m_lines.size() == 1 ? QStringLiteral("1 file was not added:")
                                       : QStringLiteral("%1 files were not added:").arg(m_lines.size());
    for (qsizetype i = 0; i < m_lines.size() && i < listedPaths; ++i)
        text += u'\n' + m_lines.at(i);
    if (m_lines.size() > listedPaths)
        text += QStringLiteral("\nand %1 more").arg(m_lines.size() - listedPaths);
    return text;
}

void DocumentRefusals::show(Dialogs &dialogs) const
{
    if (!isEmpty())
        dialogs.message(message());
}

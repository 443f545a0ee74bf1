#include "convert/runoutcome.h"

namespace {
// Names listed in the closing message before the rest is summed up.
constexpr int ListedNames = 5;
} // namespace

void RunOutcome::reset()
{
    m_converted = 0;
    m_failed.clear();
}

void RunOutcome::addConverted()
{
    ++m_converted;
}

void RunOutcome::addFailed(const QString &fileName)
{
    m_failed.append(fileName);
}

QString RunOutcome::doneMessage() const
{
    QString message = QStringLiteral("Done.");
    if (allConverted())
        return message;
    message += QStringLiteral("\n\n%1 of %2 files could not be converted:").arg(m_failed.size()).arg(total());
    for (qsizetype i = 0; i < m_failed.size() && i < ListedNames; ++i)
        message += u'\n' + m_failed.at(i);
    if (m_failed.size() > ListedNames)
        message += QStringLiteral("\nand %1 more").arg(m_failed.size() - ListedNames);
    return message;
}

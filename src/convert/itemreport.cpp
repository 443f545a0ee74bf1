/*
 * Turns an item's progress and its list of damaged pages into the short phrases the user reads.
 * pageListText groups page numbers into runs of consecutive pages, and damageText puts its phrase
 * before the damage reason.
 */
#include "convert/itemreport.h"

#include <QStringList>

QString ItemProgress::text() const
{
    switch (stage) {
    case Stage::Pages:
        return QStringLiteral("page %1 of %2").arg(done).arg(total);
    case Stage::Recognising:
        return QStringLiteral("recognising page %1 of %2").arg(done).arg(total);
    case Stage::Pdf:
        return QStringLiteral("making the PDF");
    case Stage::Book:
        return QStringLiteral("writing the book (%1%)").arg(done);
    }
    // Reached only for a stage value outside the enum, which yields empty text.
    return {};
}

QString ItemReport::damageText() const
{
    const QString pages = pageListText(damagedPages) + QStringLiteral(" could not be read");
    return damage.isEmpty() ? pages : pages + QStringLiteral(": ") + damage;
}

QString pageListText(const QList<int> &pages)
{
    QStringList runs;
    for (qsizetype i = 0; i < pages.size();) {
        qsizetype last = i;
        // A run grows while each next page is one more than the last; for example, 3, 7, 8, 40…50
        // gives "pages 3, 7, 8 and 40 to 50".
        while (last + 1 < pages.size() && pages.at(last + 1) == pages.at(last) + 1)
            ++last;
        // Two neighbours read better as a pair than as a range.
        if (last == i + 1) {
            runs << QString::number(pages.at(i)) << QString::number(pages.at(last));
        } else if (last > i) {
            runs << QStringLiteral("%1 to %2").arg(pages.at(i)).arg(pages.at(last));
        } else {
            runs << QString::number(pages.at(i));
        }
        i = last + 1;
    }
    if (runs.isEmpty())
        return {};
    // The choice between "page" and "pages" counts pages, not runs, so a single run of 40 to 50
    // still reads "pages".
    const bool several = pages.size() > 1;
    QString text = several ? QStringLiteral("pages ") : QStringLiteral("page ");
    if (runs.size() == 1)
        return text + runs.first();
    return text + runs.mid(0, runs.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + runs.last();
}

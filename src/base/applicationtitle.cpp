/*
 * Derives and keeps the process-wide message-box title, which is the product name until something
 * sets another.
 */
#include "base/applicationtitle.h"

namespace {
QString &storedTitle()
{
    // A function-local static, so the title is set up on first use.
    static QString title = ProductName;
    return title;
}

QString withoutLastWord(const QString &text)
{
    const qsizetype space = text.lastIndexOf(u' ');
    return space < 0 ? text : text.left(space);
}
} // namespace

QString DeriveApplicationTitle(const QString &productName)
{
    QString title = withoutLastWord(productName);
    // Example: a many-word name of 50 characters first loses its last word, then keeps losing
    // words while still over 40 characters and still holding a space. A single long word is left
    // as it is.
    while (title.size() > 40 && title.contains(u' '))
        title = withoutLastWord(title);
    return title;
}

QString applicationTitle()
{
    return storedTitle();
}

void setApplicationTitle(const QString &title)
{
    storedTitle() = title;
}

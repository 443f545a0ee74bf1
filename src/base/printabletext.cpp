/*
 * Returns a text unchanged, or single-quoted with its control characters escaped, so that it
 * prints on one line.
 */
#include "base/printabletext.h"

#include <algorithm>

namespace {

bool isControl(QChar c)
{
    const char16_t code = c.unicode();
    // Covers the C0 controls, DEL, the C1 controls and the Unicode line and paragraph separators.
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029;
}

QString escaped(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    case u'\\':
        return QStringLiteral("\\\\");
    // Quotes and backslashes are only escaped inside a quoted text, because escaped runs only
    // after a control character was found.
    case u'\'':
        return QStringLiteral("\\'");
    default:
        break;
    }
    if (isControl(c))
        return c.unicode() <= 0xff ? QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'))
                                   : QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
    return QString(c);
}

} // namespace

QString printableText(const QString &text)
{
    // A text with no control character comes back as it is, even when it holds quotes or
    // backslashes.
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString quoted = QStringLiteral("'");
    for (const QChar c : text)
        quoted += escaped(c);
    return quoted + u'\'';
}

/*
 * Resolves an href against the archive path of the file that contains it, sorting it as an entry
 * inside the archive, a link with a scheme, or a path outside the archive.
 */
#include "book/epubhref.h"

#include <QDir>
#include <QUrl>

EpubHref resolveEpubHref(const QString &fromFile, const QString &href)
{
    EpubHref link;
    const QUrl url(href.trimmed());
    if (!url.scheme().isEmpty()) {
        link.kind = EpubHref::Kind::External;
        return link;
    }
    link.fragment = url.fragment(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty()) {
        link.path = fromFile;
        return link;
    }
    if (path.startsWith(u'/')) {
        link.kind = EpubHref::Kind::Outside;
        return link;
    }
    const qsizetype slash = fromFile.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? fromFile.left(slash + 1) : QString();
    // From "p1.xhtml", "../img/a.png" stays "../img/a.png" and is Outside; from "text/p1.xhtml" it
    // becomes "img/a.png".
    link.path = QDir::cleanPath(folder + path);
    if (link.path == QLatin1String("..") || link.path.startsWith(QLatin1String("../")))
        link.kind = EpubHref::Kind::Outside;
    return link;
}

#pragma once

#include "book/tocentry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The book's contents for readers: the EPUB 3 navigation document and, for
// older readers, the NCX. Both list the document's outline at its depth,
// and the navigation document a page list too.
struct EpubNavigation {
    QString identifier; // the package's unique identifier
    QString title;
    QString language;
    int pageCount = 0;
    QList<TocEntry> outline; // a level below the one before is put one below it
    std::function<QString(int page)> pageHref; // of page 1 on, relative to the documents written here
};

// A book without an outline gets one entry, its title, leading to page 1:
// both documents need at least one.
QByteArray writeNavDocument(const EpubNavigation &navigation);
QByteArray writeNcx(const EpubNavigation &navigation);

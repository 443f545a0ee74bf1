#pragma once

#include "decode/bookoutline.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// The book's contents for readers: the EPUB 3 navigation document and, for
// older readers, the NCX. Both list the document's outline at its depth,
// and the navigation document a page list too.
struct EpubNavigation {
    QString identifier; // the package's unique identifier
    QString title;
    QString language;
    int pageCount = 0;
    std::vector<BookOutline::Entry> outline; // levels step down by one at most
    std::function<QString(int page)> pageHref; // relative to the documents written here
};

// A book without an outline gets one entry, its title, leading to page 1:
// both documents need at least one.
QByteArray writeNavDocument(const EpubNavigation &navigation);
QByteArray writeNcx(const EpubNavigation &navigation);

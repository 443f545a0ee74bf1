#pragma once

#include "book/bookword.h"

#include <QByteArrayView>
#include <QList>

// The words an XHTML document's body holds, each text with the box its
// element's style places it at, in document order. Nothing when the
// document is not well-formed XML: the words are what a reader would find,
// and a reader finds none in a page it cannot parse.
QList<BookWord> placedWords(QByteArrayView xhtml);

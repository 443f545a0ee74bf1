#pragma once

#include "book/bookword.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One page of a fixed-layout EPUB: an XHTML document whose viewport is the
// page picture's own size, the picture filling it, and each word of the
// text layer over it at its place as transparent text, in reading order, so
// that readers can search, select and look up what the page shows.
struct EpubPage {
    int number = 1; // from 1
    int width = 0; // the picture's size in pixels
    int height = 0;
    QString pictureHref; // relative to the page document
    QString styleHref; // the shared style sheet, likewise
    const QList<BookWord> *words = nullptr; // placed as BookPage::words are
};

QByteArray writePageDocument(const EpubPage &page);

// The style sheet the pages share.
QByteArray pageStyleSheet();

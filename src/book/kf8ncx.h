#pragma once

#include "book/fixedlayoutbook.h"

#include <QByteArray>
#include <QList>

// The NCX index of a fixed-layout KF8 book, which Kindles show as its
// contents: one entry per outline entry, leading to its page's fragment.
// pageStarts are where each page's fragment goes in the text (the fragment
// index's insert positions), textLength the length of the XHTML flow.
QList<QByteArray> kf8NcxRecords(
    const QList<FixedLayoutOutlineEntry> &outline, const QList<qsizetype> &pageStarts, qsizetype textLength);

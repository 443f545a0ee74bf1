#pragma once

#include "book/fixedlayoutbook.h"

#include <QByteArray>

// One page of a fixed-layout KF8 book as XHTML, cut the way KF8 stores it:
// the skeleton (the document with an empty body, to be stored as it is) and
// the body's content (stored after it as the page's one fragment, to go in
// right after the body's start tag). The body carries the aid the fragment
// index's selector names.
struct Kf8PageMarkup {
    QByteArray skeleton;
    qsizetype insertAt = 0; // where the fragment goes into the skeleton
    QByteArray fragment;
};

// number counts pages from 1; pictureLink is the picture's kindle:embed link.
Kf8PageMarkup kf8PageMarkup(const FixedLayoutPage &page, int number, const QByteArray &pictureLink);

// The style sheet every page links to as flow 1.
QByteArray kf8PageStyleSheet();

// A number in base 32 with digits 0-9 and A-V, at least width digits: how
// KF8 writes resource numbers and aids.
QByteArray kf8Base32(quint32 number, int width);

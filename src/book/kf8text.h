#pragma once

#include "book/mobiheader.h"
#include "book/palmdatabase.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The XHTML of a KF8 book part in reading order. KF8 stores each XHTML file
// as a skeleton (the file with its body content cut out) followed by the
// cut-out fragments, and indexes where each fragment goes back; CSS and SVG
// live in further flows after the XHTML. Positions in markup() are the ones
// the book's own links and table of contents use.
class Kf8Text {
public:
    // rawText: the part's whole decompressed text. Raises BookFault for a
    // flow, skeleton or fragment that lies outside the text or outside its
    // skeleton, and for pieces used more than once.
    Kf8Text(const PalmDatabase &database, qint64 partStart, const MobiHeader &header, const QByteArray &rawText);

    const QByteArray &markup() const { return m_markup; }
    // Where each XHTML file starts in markup(), in order.
    const QList<qsizetype> &fileStarts() const { return m_fileStarts; }
    // The position of a place given as fragment number and offset in it
    // (how the table of contents points); nothing for an unknown fragment.
    std::optional<qsizetype> position(quint32 fragment, quint32 offset) const;

private:
    QByteArray m_markup;
    QList<qsizetype> m_insertPositions; // per fragment
    QList<qsizetype> m_fileStarts;
};

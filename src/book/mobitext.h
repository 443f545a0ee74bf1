#pragma once

#include "book/mobiheader.h"
#include "book/palmdatabase.h"

#include <QByteArray>
#include <QHash>

// The whole text of a Mobipocket book part: its text records (from the one
// after the header) stripped of their trailing entries, decompressed and
// joined, cut to the length the header gives. Raises BookFault for
// encrypted books, compression this reader does not decode (HUFF/CDIC) and
// text records that are missing or too short.
QByteArray readMobiText(const PalmDatabase &database, qint64 partStart, const MobiHeader &header);

// The text records that hold text, the same length as readMobiText's, in
// its place: each record keeps the stretch of text it held and its trailing
// entries, and is compressed as the book's others are. Only records whose
// text changed are given, by record number.
QHash<qint64, QByteArray> rewriteMobiText(
    const PalmDatabase &database, qint64 partStart, const MobiHeader &header, const QByteArray &text);

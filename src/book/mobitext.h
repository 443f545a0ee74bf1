#pragma once

#include "book/mobiheader.h"
#include "book/palmdatabase.h"

#include <QByteArray>

// The whole text of a Mobipocket book part: its text records (from the one
// after the header) stripped of their trailing entries, decompressed and
// joined, cut to the length the header gives. Raises BookFault for
// encrypted books, compression this reader does not decode (HUFF/CDIC) and
// text records that are missing or too short.
QByteArray readMobiText(const PalmDatabase &database, qint64 partStart, const MobiHeader &header);

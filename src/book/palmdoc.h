#pragma once

#include <QByteArray>
#include <QByteArrayView>

// PalmDOC's LZ77 compression of Mobipocket text records: literal bytes,
// runs of up to eight escaped bytes, a space folded into the next byte, and
// back-references of 3 to 10 bytes up to 2,047 bytes back. Raises BookFault
// for a run or back-reference that reaches outside the data.
QByteArray decompressPalmDoc(QByteArrayView compressed);

// The same compression as calibre writes it: the longest back-reference
// within reach, spaces folded, other bytes as literals.
QByteArray compressPalmDoc(QByteArrayView text);

#pragma once

#include "book/bookcontents.h"
#include "book/bookformat.h"

#include <QByteArrayView>

// Reads a MOBI or AZW3 file's bytes. A .mobi file may hold a MOBI 6 part, a
// KF8 part, or both (a joint file: MOBI 6 first, then a BOUNDARY record and
// the KF8 part); Mobi reads the first part, Azw3 the KF8 part. Raises
// BookFault when the book cannot be read.
BookContents readMobiBook(QByteArrayView file, BookFormat format);

// The record holding the header of the file's KF8 part: 0 in an AZW3 book,
// the record after BOUNDARY in a joint file, -1 when there is no KF8 part.
// Raises BookFault as readMobiBook does.
qint64 kf8PartStart(QByteArrayView file);

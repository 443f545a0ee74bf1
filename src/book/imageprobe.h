#pragma once

#include "book/bookimage.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Describes the picture the bytes hold, by its signature and header (the
// pixels are not decoded): a JPEG, PNG, GIF or BMP image with a size of at
// least one pixel each way. Nothing for other bytes, a header cut short
// included.
std::optional<BookImage> probeImage(QByteArrayView bytes, const QString &source);

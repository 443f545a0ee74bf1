#pragma once

#include <QString>

inline const QString ProductName = QStringLiteral("Quarvel");

// The short title of message boxes: the product name less its last word,
// shortened word by word until it is at most 40 characters. A one-word name
// is kept whole.
QString DeriveApplicationTitle(const QString &productName);

// The process-wide title every message box without its own caption shows.
QString applicationTitle();
void setApplicationTitle(const QString &title);

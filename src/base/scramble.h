#pragma once

#include <QByteArray>

// The sample list is kept in the settings lightly scrambled with this key.
inline const QByteArray SampleKey = QByteArrayLiteral("vellumix");

// Adds the key's codes to the text's codes, wrapping past 255 by 255 so every
// code stays between 1 and 255. UnscrambleText undoes it.
QByteArray ScrambleText(const QByteArray &text, const QByteArray &key);
QByteArray UnscrambleText(const QByteArray &text, const QByteArray &key);

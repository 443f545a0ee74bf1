#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

// An e-reader on sale or in wide use, by the name its owner knows it by.
// The window's screen list and quarvel-convert --list-devices both show this
// one table; --device and the settings take a reader by its id.
struct EReader {
    // Stable across versions, lower case, no spaces: "paperwhite-5".
    QString id;
    // Who makes it, as the screen list groups the readers: "Amazon".
    QString maker;
    // The name it is sold under: "Kindle Paperwhite 5 (2021)".
    QString model;
    QString inches; // the screen's diagonal: "6.8"
    QSize screen; // portrait, in pixels
    int ppi = 0; // of the black-and-white picture on a colour panel

    // "Kindle Paperwhite 5 (2021), 6.8-inch screen, 300 ppi (1236 × 1648)"
    QString description() const;
};

// The readers, maker by maker, each maker's smallest screen first.
const QList<EReader> &eReaders();

// The reader with this id, letter case ignored; nothing for another text.
std::optional<EReader> readerById(QStringView id);

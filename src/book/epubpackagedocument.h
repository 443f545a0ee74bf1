#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The package document (OPF) of a fixed-layout EPUB 3: every page is laid
// out at its own size (pre-paginated), one page at a time (no spreads).
struct EpubPackageDocument {
    struct Item {
        QString id;
        QString href; // relative to the package document
        QString mediaType;
        QString properties; // space-separated, empty for none
    };

    QString identifier; // "urn:uuid:..."
    QString title;
    QString author; // empty: no creator
    QString language; // BCP 47
    QString date; // the publication date, only when the document gives one
    QString modified; // "2024-05-01T12:00:00Z"
    QString coverId; // the manifest item of the cover picture, for EPUB 2 readers
    QString ncxId;
    std::vector<Item> manifest;
    std::vector<QString> spine; // item ids in reading order
};

QByteArray writePackageDocument(const EpubPackageDocument &package);

#pragma once

#include "book/ziparchive.h"

#include <QList>
#include <QString>
#include <QStringList>

// An EPUB's package document (the OPF that META-INF/container.xml names):
// metadata, the manifest of files and the spine, the reading order. Paths
// are archive paths, already resolved against the OPF's folder.
struct EpubPackage {
    struct Item {
        QString id;
        QString path; // empty when the href leads out of the book
        QString mediaType;
        QStringList properties;
    };

    QString opfPath;
    QString version; // "2.0", "3.0"
    QString title;
    QStringList authors; // creators with the author role or none
    QString language; // the first dc:language, empty when there is none
    bool fixedLayout = false; // rendition:layout is pre-paginated: every spine document is a page
    QList<Item> manifest;
    QList<Item> spine;
    QString coverImagePath; // empty when the book names no cover picture
    QString ncxPath; // EPUB 2 table of contents, empty when there is none
    QString navPath; // EPUB 3 navigation document, empty when there is none
};

// Raises BookFault when container.xml or the OPF is missing or not
// well-formed, or when the spine names an item the manifest lacks.
EpubPackage readEpubPackage(const ZipArchive &archive);

#pragma once

#include <QString>

// What the image converter found out about a document besides its pages
// (its /info file): the title and author of its metadata, and whether it
// has an outline worth a table of contents.
struct BookInfo {
    QString title;
    QString author;
    QString language; // a BCP 47 tag; empty when the file names none
    QString date; // "YYYY", "YYYY-MM" or "YYYY-MM-DD"; empty when the metadata gives none
    int outlineEntries = 0;
};

// Reads the info file; a missing or unreadable file reads as no info.
BookInfo readBookInfo(const QString &path);

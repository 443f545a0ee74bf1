#pragma once

#include <QString>

// A link inside an EPUB (an href or src) resolved against the file it
// appears in: archive paths are relative to that file's folder and
// percent-encoded.
struct EpubHref {
    enum class Kind {
        Inside, // path names an archive entry (maybe a missing one)
        External, // has a scheme (http:, data:, ...): not a file of the book
        Outside, // climbs above the archive's root
    };
    Kind kind = Kind::Inside;
    QString path; // the linking file itself for "#id"
    QString fragment;
};

EpubHref resolveEpubHref(const QString &fromFile, const QString &href);

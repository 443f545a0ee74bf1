#pragma once

#include <QDateTime>
#include <QString>

// One row of the entry table that Directory fills.
struct EntryRecord {
    QString Filename;
    QString FileDirectory; // "\" between folders, no trailing separator
    qint32 FileSize = 0;
    qint32 FileCompressionRatio = 0; // packed size as a percentage of FileSize
    QString FileCompressionMethod;
    QDateTime FileDate;
    quint32 FileCRC = 0;
    bool FileEncrypted = false;
    bool FileSelected = true;
};

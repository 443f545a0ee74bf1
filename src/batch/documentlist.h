#pragma once

#include "convert/itemreport.h"

#include <QList>
#include <QStringList>

class ErrorReporter;
struct BatchOptions;

// The documents a command line names, sorted before any work starts.
struct DocumentList {
    // To be converted: files as given, folders as every DjVu file of their
    // tree, each document once even when it is named several times.
    QStringList documents;
    // Failed before the run: inputs that are missing, unreadable, not
    // regular files, or out of reach for their names. They are reported
    // first and counted as failed; the rest still converts.
    QList<ItemReport> rejected;
};

// Files are checked without being opened (a FIFO or a device is refused, not
// read); folders are searched as "Add All" searches them.
DocumentList collectDocuments(const BatchOptions &options, ErrorReporter &reporter);

#pragma once

#include <QString>
#include <QStringList>

class ErrorReporter;
class FileList;

// What the command line asks for.
struct BatchOptions {
    QStringList inputs; // files and folders, absolute
    QString outputFolder; // absolute, with a trailing separator; empty: beside each source
    bool help = false;
    bool version = false;
    QString error; // a usage error to show instead of running
};

BatchOptions parseBatchOptions(const QStringList &arguments);

// The usage text of --help.
QString batchUsage();

// Appends the documents of the inputs to the list: a file as it is given, a
// folder as every DjVu file of its tree, found as "Add All" finds them.
void collectDocuments(const QStringList &inputs, FileList &list, ErrorReporter &reporter);

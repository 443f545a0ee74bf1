#pragma once

#include "convert/conversionhost.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the command line asks for.
struct BatchOptions {
    QStringList inputs; // files and folders, absolute
    // Inputs whose name is not valid UTF-8, as far as they can be shown:
    // the program cannot open them by that name.
    QStringList misnamedInputs;
    QString outputFolder; // absolute, with a trailing separator; empty: beside each source
    BookOptions book;
    bool skipExisting = false;
    int jobs = 1;
    // Failure reasons also quote the DjVu decoder's own words.
    bool verbose = false;
    // Internal: a child of --jobs, reporting on stdout in the line protocol.
    bool reportProtocol = false;
    bool help = false;
    bool version = false;
    bool listDevices = false;
    QString error; // a usage error to show instead of running
};

// The most documents --jobs converts at once.
constexpr int MaxJobs = 64;

// arguments as QCoreApplication::arguments() gives them, the program first.
// wellEncoded tells for each argument whether its bytes were valid UTF-8;
// empty means all were.
BatchOptions parseBatchOptions(const QStringList &arguments, const QList<bool> &wellEncoded = {});

// The arguments (without the program) that make a child process convert
// these documents with the same book options and destination and report in
// the line protocol.
QStringList childArguments(const BatchOptions &options, const QStringList &documents);

// The usage text of --help.
QString batchUsage();

// What --list-devices prints: one reader of the table (convert/readers.h) a
// line, its id first, then its maker, model, screen size and ppi in columns.
QString deviceList();

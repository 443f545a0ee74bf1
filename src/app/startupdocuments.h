#pragma once

#include <QStringList>

class ErrorReporter;
class FileList;

// The documents named on the window's command line ("quarvel FILE-OR-FOLDER...",
// as a file manager's "open with" starts it), appended to the list: a file as
// it is given (no test of its existence or type), a folder as every DjVu file
// of its tree, found as "Add All DjVu File(s) In Folder" finds them. Paths are
// made absolute first, since a conversion run moves the current folder. An
// argument that starts with "-" and names nothing is an option Qt did not
// take, not a document, and is left out. arguments holds the program name
// first, as QCoreApplication::arguments() does.
void AddStartupDocuments(FileList &list, const QStringList &arguments, ErrorReporter &reporter);

// quarvel --list: the documents AddStartupDocuments would append, each in
// printable form (base/printabletext.h) so that it fits on one line, for a
// script to see what the window would start with. The first "--list" of
// arguments is the option, not a document.
QStringList ListedStartupDocuments(const QStringList &arguments, ErrorReporter &reporter);

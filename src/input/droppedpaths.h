#pragma once

#include "input/documentrefusals.h"

#include <QStringList>

class ErrorReporter;
class FileList;

// Appends the paths dropped onto the list, in the order of the drop: a file
// exactly as dropped (no test of its existence or extension, no path
// clean-up), a folder as every file of every type in its tree, found by the
// folder scan with a folder list of its own, so each dropped folder is listed
// once. Errors of the folder scan are shown through the reporter. Answers the
// dropped paths that exist but cannot be a document, which are not listed.
DocumentRefusals AppendDroppedPaths(FileList &list, const QStringList &paths, ErrorReporter &reporter);

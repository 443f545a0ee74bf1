#pragma once

class Dialogs;
class ErrorReporter;
class FileList;

// "Add DjVu File(s)": the multiple-selection file dialog, its choice appended
// to the list in the dialog's order. Neither existence nor the extension is
// checked, nor whether a path is listed already; only a path that exists and
// cannot be a document (a folder, a FIFO or device, an unreadable file) is
// refused with a message naming it and why.
void AddDjVuFiles(FileList &list, Dialogs &dialogs, ErrorReporter &reporter);

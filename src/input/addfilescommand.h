#pragma once

class Dialogs;
class ErrorReporter;
class FileList;

// "Add DjVu File(s)": the multiple-selection file dialog, its choice appended
// to the list in the dialog's order. Nothing is checked: not existence, not
// type, not whether a path is listed already.
void AddDjVuFiles(FileList &list, Dialogs &dialogs, ErrorReporter &reporter);

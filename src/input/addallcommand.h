#pragma once

class Dialogs;
class ErrorReporter;
class FileList;
class SettingsStore;
class WindowPointer;

// "Add All DjVu File(s) In Folder": the folder browser opened at the folder
// chosen last ("LastFolder"), then every DjVu file of the chosen folder and
// of all folders below it appended to the list, the chosen folder's files
// first, then level by level. The choice is stored before the scan starts,
// and the window shows the hourglass while the scan runs. Errors are shown
// through the reporter and the command goes on, so the pointer is always
// set back.
void AddAllDjVuFiles(
    FileList &list, Dialogs &dialogs, SettingsStore &settings, WindowPointer &pointer, ErrorReporter &reporter);

#pragma once

#include <QString>

class DesktopShell;
class Dialogs;
class FileList;
class SettingsStore;

// Records which files the "Samples" folder beside the executable holds, so
// that later loads offer exactly those.
void CaptureSamples(SettingsStore &settings, const QString &applicationFolder);

// Adds the recorded sample files that still exist and are not listed yet,
// then offers to open the sample folder.
void LoadSamples(
    FileList &list, Dialogs &dialogs, DesktopShell &shell, SettingsStore &settings, const QString &applicationFolder);

// True when some item's text equals the path exactly, letter case included.
bool IsInList(const FileList &list, const QString &path);

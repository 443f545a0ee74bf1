#pragma once

#include <filesystem>

// Removes a half-written file when the converter is ended by a signal
// (the program stopping a run, a closed terminal), so that no partial TIFF
// is left in the work folder. Only one file is watched at a time; an empty
// path stops watching.
void removeOnSignal(const std::filesystem::path &path);

#pragma once

#include <string>
#include <vector>

// Where an archive entry may land under the target folder. Archive names are
// outside input: they are checked after every rule that changes them, so no
// option can turn a name into a traversal, and a name that would climb out
// is refused whatever the options.
struct EntryName {
    enum class Kind { File, Folder, Skipped, Refused };

    Kind kind = Kind::Refused;
    std::vector<std::string> components; // relative to the target folder
    std::string reason; // why a name was refused

    std::string relativePath() const;
};

EntryName classifyEntryName(const std::string &stored, bool useFolderNames, bool spaceToUnderScore);

// Archive names written on Windows use "\" between folders.
std::string withForwardSlashes(std::string name);

// ASCII letter case folded, for matching and for spotting names that collide
// on a case-insensitive file system.
std::string foldCase(std::string text);

#pragma once

#include <string>
#include <vector>

// What the launcher adds to calibre's command line for a book made from our
// PDF of page pictures, by the output's extension (.mobi, .azw3, ...).
std::vector<std::string> bookOptions(const std::string &outputPath);

// True for the Kindle formats, whose header always carries a publication
// date when calibre writes them.
bool isKindleOutput(const std::string &outputPath);

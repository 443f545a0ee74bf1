#pragma once

#include <string>
#include <vector>

// What the launcher adds to calibre's command line for a book made from our
// PDF of page pictures, by the output's extension (.mobi, .azw3, ...).
std::vector<std::string> bookOptions(const std::string &outputPath);

// True for the Kindle formats, MOBI and AZW3.
bool isKindleOutput(const std::string &outputPath);

#pragma once

#include <string>
#include <string_view>

// Which language packs Tesseract reads a book with.

// Tesseract's name for the language of a BCP 47 tag as
// languageTagFromMetadata() gives it ("de" and "de-AT" are "deu", "zh" is
// "chi_sim"); empty for a tag of no language Tesseract reads.
std::string tesseractLanguageOfTag(std::string_view tag);

// Whether Tesseract finds the pack of this one language (its own name,
// "deu"), where it looks for packs: TESSDATA_PREFIX or its own folder.
bool hasLanguagePack(const std::string &language);

// The languages to read a book with: those given ("deu+eng", Tesseract's
// names), else the document's language (a BCP 47 tag) when its pack is
// installed, else English. Throws ConvertError naming the first given
// language, or English, whose pack is missing.
std::string recognitionLanguages(const std::string &given, std::string_view documentTag);

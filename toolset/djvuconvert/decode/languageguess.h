#pragma once

#include <map>
#include <string>
#include <string_view>

// The book's language as a BCP 47 tag, for the EPUB's metadata and the
// other formats' calibre run.

// What a document's metadata says, as a tag: a tag as written ("ru",
// "en-GB", "pt_BR" becomes "pt-BR"), a three-letter code or an English or
// native name of a common language ("rus", "Russian", "русский" become
// "ru"). Empty when the value is none of these.
std::string languageTagFromMetadata(std::string_view value);

// Whether a book in the language of this tag reads from right to left: its
// language subtag is Arabic, Hebrew, Persian, Urdu, Yiddish, Pashto, Sindhi,
// Uyghur, Dhivehi or Kurdish in Arabic script ("ckb"), or its script subtag
// is Arabic or Hebrew ("ku-Arab").
bool isRightToLeftLanguage(std::string_view tag);

// Guesses the language from the text layer: the script most letters are
// written in names it (Cyrillic "ru", or "uk" when Ukrainian letters are
// frequent, Greek "el", Hebrew "he", Arabic "ar", Hangul "ko", Han with
// kana "ja", Han alone "zh", Devanagari "hi", Thai "th", Armenian "hy",
// Georgian "ka"); Latin letters are told apart by the commonest short words
// of English, German, French, Spanish, Italian and Polish. "und" when the
// text is too short or no rule is sure.
class LanguageGuess {
public:
    // One word or more of the text, UTF-8; invalid bytes are skipped.
    void add(std::string_view text);
    std::string language() const;

private:
    void addWord(const std::string &lowerAscii);

    std::map<std::string, long> m_letters; // by script
    long m_ukrainianLetters = 0;
    long m_kana = 0;
    std::map<std::string, long> m_commonWords; // by language
};

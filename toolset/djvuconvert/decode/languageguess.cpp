/*
 * Turns a metadata language value into a BCP 47 tag, tells right-to-left tags apart, and guesses a
 * language from text by counting letters per script. LanguageGuess::add walks UTF-8 text one code
 * point at a time. It tallies letters by script, Ukrainian-only Cyrillic letters and kana, and
 * hands each run of ASCII letters to addWord, which counts the run for every language whose
 * common-word list holds it. language() only reads these tallies, so add may be called any number
 * of times before it. The most frequent script decides the result, and for Latin the common-word
 * counts decide it.
 */
#include "decode/languageguess.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

// A language's tag and the strings that name it; languageTagFromMetadata compares them with the
// value after trimming and lowercasing, so a name stored with capitals would never match.
struct Known {
    const char *tag;
    std::vector<std::string_view> names; // lower case: ISO 639-2 codes, English and native names
};

const std::vector<Known> &knownLanguages()
{
    // Built once on the first call and shared by every later call.
    static const std::vector<Known> known = {
        { "en", { "eng", "english" } },
        { "ru", { "rus", "russian", "русский", "русский язык" } },
        { "uk", { "ukr", "ukrainian", "українська" } },
        { "be", { "bel", "belarusian", "беларуская" } },
        { "de", { "deu", "ger", "german", "deutsch" } },
        { "fr", { "fra", "fre", "french", "français", "francais" } },
        { "es", { "spa", "spanish", "español", "espanol" } },
        { "it", { "ita", "italian", "italiano" } },
        { "pl", { "pol", "polish", "polski" } },
        { "pt", { "por", "portuguese", "português", "portugues" } },
        { "nl", { "nld", "dut", "dutch", "nederlands" } },
        { "cs", { "ces", "cze", "czech", "čeština" } },
        { "el", { "ell", "gre", "greek", "ελληνικά" } },
        { "la", { "lat", "latin", "latina" } },
        { "he", { "heb", "hebrew", "עברית" } },
        { "ar", { "ara", "arabic", "العربية" } },
        { "zh", { "zho", "chi", "chinese", "中文" } },
        { "ja", { "jpn", "japanese", "日本語" } },
        { "ko", { "kor", "korean", "한국어" } },
    };
    return known;
}

// language[-subtag...], letters and digits only: the shape of a BCP 47 tag
// as people write them, with "_" for "-" as locales do.
bool looksLikeTag(const std::string &text)
{
    size_t start = 0;
    bool first = true;
    // Each pass takes the text up to the next '-' or '_' as one subtag; start reaches text.size()
    // after a trailing separator, which gives an empty subtag and so a false result.
    while (start <= text.size()) {
        size_t end = text.find_first_of("-_", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view part(text.data() + start, end - start);
        const bool alnum = std::all_of(part.begin(), part.end(), [](char c) { return std::isalnum((unsigned char)c); });
        const bool alpha = std::all_of(part.begin(), part.end(), [](char c) { return std::isalpha((unsigned char)c); });
        // The first subtag must be two or three letters, each later one one to eight letters or
        // digits: "pt_br" passes, "english" fails on its seven letters, "en-" fails on its empty
        // subtag.
        if (first ? !(alpha && part.size() >= 2 && part.size() <= 3) : !(alnum && !part.empty() && part.size() <= 8))
            return false;
        first = false;
        start = end + 1;
    }
    return true;
}

// The next code point of text at *at, or -1 for a byte that starts none.
long nextCodePoint(std::string_view text, size_t *at)
{
    // Reads past the end as 0, which is no continuation byte, so a sequence cut short by the end
    // of the text fails like any other broken one.
    const auto byte = [&](size_t i) { return i < text.size() ? (unsigned char)text[i] : 0u; };
    const unsigned lead = byte(*at);
    // The lead byte gives the sequence length; 0x80 to 0xC1 and 0xF5 to 0xFF start none.
    int length = lead < 0x80           ? 1
        : lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                       : 0;
    if (length == 0) {
        ++*at;
        return -1;
    }
    // The lead keeps only its payload bits: 0x7F >> 2 is 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For "é" (C3 A9), 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 gives 0xE9.
    long code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned next = byte(*at + size_t(i));
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again as
            // a possible lead.
            ++*at;
            return -1;
        }
        code = (code << 6) | (next & 0x3F);
    }
    *at += size_t(length);
    return code;
}

struct ScriptRange {
    long first;
    long last;
    const char *script;
};

// The letters of each script that names a language; digits, punctuation
// and symbols count for none.
const char *scriptOf(long code)
{
    // Only these blocks count as letters; any other code point, ASCII digits and punctuation
    // included, gives nullptr.
    static const std::array<ScriptRange, 16> ranges { {
        { 0x0041, 0x005A, "Latin" },
        { 0x0061, 0x007A, "Latin" },
        { 0x00C0, 0x024F, "Latin" },
        { 0x0370, 0x03FF, "Greek" },
        { 0x1F00, 0x1FFF, "Greek" },
        { 0x0400, 0x052F, "Cyrillic" },
        { 0x0530, 0x058F, "Armenian" },
        { 0x0590, 0x05FF, "Hebrew" },
        { 0x0600, 0x06FF, "Arabic" },
        { 0x0900, 0x097F, "Devanagari" },
        { 0x0E00, 0x0E7F, "Thai" },
        { 0x10A0, 0x10FF, "Georgian" },
        { 0x3040, 0x30FF, "Kana" },
        { 0x3400, 0x4DBF, "Han" },
        { 0x4E00, 0x9FFF, "Han" },
        { 0xAC00, 0xD7AF, "Hangul" },
    } };
    for (const ScriptRange &range : ranges) {
        if (code >= range.first && code <= range.last)
            return range.script;
    }
    return nullptr;
}

// Short words frequent in running text of one language and rare in the
// others.
const std::map<std::string, std::vector<std::string_view>> &commonWords()
{
    // A word may stand in several lists ("una" under es and it) and then counts for each of them.
    static const std::map<std::string, std::vector<std::string_view>> words = {
        { "en", { "the", "and", "of", "to", "is", "that", "with", "which" } },
        { "de", { "der", "die", "und", "das", "ist", "nicht", "mit", "ein" } },
        { "fr", { "le", "les", "et", "des", "est", "une", "dans", "qui" } },
        { "es", { "el", "los", "las", "y", "que", "del", "una", "por" } },
        { "it", { "il", "che", "di", "della", "gli", "una", "sono", "per" } },
        { "pl", { "nie", "jest", "na", "w", "z", "do", "jak", "od" } },
    };
    return words;
}

// Fewer letters than this say too little about a book.
constexpr long kFewestLetters = 20;

} // namespace

std::string languageTagFromMetadata(std::string_view value)
{
    // Lowercasing through QString also lowers non-ASCII names, so "Русский" matches "русский"; it
    // lowers tag subtags too, so "en-GB" arrives here as "en-gb".
    const std::string text = QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed().toLower().toStdString();
    if (text.empty())
        return {};
    for (const Known &known : knownLanguages()) {
        if (std::find(known.names.begin(), known.names.end(), text) != known.names.end())
            return known.tag;
    }
    if (!looksLikeTag(text))
        return {};
    std::string tag = text;
    std::replace(tag.begin(), tag.end(), '_', '-');
    // Region subtags are written in capitals ("en-GB").
    const size_t dash = tag.find('-');
    // Upper-cases only when exactly two characters follow the first dash: "pt_br" becomes "pt-BR",
    // while "zh-hant-tw" stays as written.
    if (dash != std::string::npos && tag.size() - dash == 3)
        std::transform(tag.begin() + long(dash), tag.end(), tag.begin() + long(dash),
            [](char c) { return char(std::toupper((unsigned char)c)); });
    return tag;
}

bool isRightToLeftLanguage(std::string_view tag)
{
    static const std::array<std::string_view, 10> languages { "ar", "he", "fa", "ur", "yi", "ps", "sd", "ug", "dv",
        "ckb" };
    const size_t dash = tag.find('-');
    // With no dash, substr(0, npos) is the whole tag.
    if (std::find(languages.begin(), languages.end(), tag.substr(0, dash)) != languages.end())
        return true;
    // Visits each subtag after a dash; for the last one, find gives npos and substr takes the rest
    // of the tag.
    for (size_t at = dash; at != std::string_view::npos; at = tag.find('-', at + 1)) {
        const std::string_view subtag = tag.substr(at + 1, tag.find('-', at + 1) - at - 1);
        // Lower-case script subtags match as well, since languageTagFromMetadata lowers every
        // subtag except a final two-letter region.
        if (subtag == "Arab" || subtag == "Hebr" || subtag == "arab" || subtag == "hebr")
            return true;
    }
    return false;
}

void LanguageGuess::add(std::string_view text)
{
    std::string word;
    for (size_t at = 0; at < text.size();) {
        const long code = nextCodePoint(text, &at);
        // A byte that starts no code point gives -1 and counts as no letter.
        const char *script = code < 0 ? nullptr : scriptOf(code);
        if (script) {
            ++m_letters[script];
            // і ї є ґ (and capitals) are Ukrainian, not Russian.
            if (code == 0x0456 || code == 0x0457 || code == 0x0454 || code == 0x0491 || code == 0x0406 || code == 0x0407
                || code == 0x0404 || code == 0x0490)
                ++m_ukrainianLetters;
            if (std::string_view(script) == "Kana")
                ++m_kana;
        }
        // Only ASCII letters build words; any other code point, accented letters included, ends
        // the word, so "français" reaches addWord as "fran" and "ais".
        if (code >= 0 && code < 0x80 && std::isalpha(int(code)))
            word += char(std::tolower(int(code)));
        else {
            addWord(word);
            word.clear();
        }
    }
    // Counts a word that runs to the end of the text; a word split between two calls of add counts
    // as two words.
    addWord(word);
}

void LanguageGuess::addWord(const std::string &lowerAscii)
{
    if (lowerAscii.empty())
        return;
    for (const auto &[language, words] : commonWords()) {
        if (std::find(words.begin(), words.end(), lowerAscii) != words.end())
            ++m_commonWords[language];
    }
}

std::string LanguageGuess::language() const
{
    long total = 0;
    const char *script = nullptr;
    long most = 0;
    // On a tie the script first in the map's alphabetical order stays; script points at a map key,
    // valid while m_letters is unchanged.
    for (const auto &[name, count] : m_letters) {
        total += count;
        if (count > most) {
            most = count;
            script = name.c_str();
        }
    }
    // Fewer than kFewestLetters letters of all scripts together give "und".
    if (total < kFewestLetters || !script)
        return "und";
    const std::string_view chosen(script);
    // Japanese mixes Han and kana; either may be the more frequent.
    if (chosen == "Han" || chosen == "Kana") {
        const auto han = m_letters.find("Han");
        const long cjk = m_kana + (han == m_letters.end() ? 0 : han->second);
        // Japanese when kana make at least a twentieth of Han and kana together: 100 Han and 6
        // kana give 120 >= 106. With Han chosen and fewer kana, the table below gives "zh".
        if (m_kana * 20 >= cjk)
            return "ja";
    }
    if (chosen == "Cyrillic")
        return m_ukrainianLetters * 100 >= most ? "uk" : "ru";
    static const std::map<std::string_view, const char *> bySingleLanguage = {
        { "Greek", "el" },
        { "Hebrew", "he" },
        { "Arabic", "ar" },
        { "Hangul", "ko" },
        { "Han", "zh" },
        { "Devanagari", "hi" },
        { "Thai", "th" },
        { "Armenian", "hy" },
        { "Georgian", "ka" },
    };
    if (const auto found = bySingleLanguage.find(chosen); found != bySingleLanguage.end())
        return found->second;
    // Latin: the language whose common words occur most, when clearly ahead.
    std::string best;
    long bestCount = 0;
    long secondCount = 0;
    // Keeps the two highest counts; an equal count only raises secondCount, so a tie never passes
    // the test below.
    for (const auto &[language, count] : m_commonWords) {
        if (count > bestCount) {
            secondCount = bestCount;
            bestCount = count;
            best = language;
        } else if (count > secondCount)
            secondCount = count;
    }
    // The leader needs at least three hits and twice the runner-up: 6 against 3 gives its
    // language, 5 against 3 gives "und", and Latin text with no common words gives "und" too.
    return bestCount >= 3 && bestCount >= 2 * secondCount ? best : "und";
}

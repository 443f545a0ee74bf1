/*
 * Picks the Tesseract languages a book is read with. A "+"-separated list that is given is checked
 * pack by pack; without one, the document's BCP 47 tag is mapped to Tesseract's name and used when
 * that pack loads; otherwise English is checked the same way. Each check starts and drops an
 * engine of its own, after quietTesseract has silenced both libraries once for the process.
 */
#include "recognise/ocrlanguages.h"

#include "common/converterror.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <map>
#include <mutex>

namespace {

// Tesseract and Leptonica print their complaints (a missing pack among
// them) on stderr, where the converter's caller expects one line of reason
// at most. Both settings are shared by every engine of the process.
void quietTesseract()
{
    // call_once runs the lambda a single time, however many calls come and from whichever thread.
    static std::once_flag once;
    std::call_once(once, [] {
        setMsgSeverity(L_SEVERITY_NONE);
        tesseract::TessBaseAPI engine;
#ifdef _WIN32
        engine.SetVariable("debug_file", "NUL");
#else
        engine.SetVariable("debug_file", "/dev/null");
#endif
    });
}

// Debian's package names use dashes where Tesseract's names use underscores: "chi_sim" gives
// "tesseract-ocr-chi-sim".
std::string debianPackage(std::string language)
{
    for (char &c : language)
        c = c == '_' ? '-' : c;
    return "tesseract-ocr-" + language;
}

} // namespace

std::string tesseractLanguageOfTag(std::string_view tag)
{
    // The languages languageTagFromMetadata() knows, by their language subtag.
    static const std::map<std::string_view, const char *> names = {
        { "en", "eng" },
        { "ru", "rus" },
        { "uk", "ukr" },
        { "be", "bel" },
        { "de", "deu" },
        { "fr", "fra" },
        { "es", "spa" },
        { "it", "ita" },
        { "pl", "pol" },
        { "pt", "por" },
        { "nl", "nld" },
        { "cs", "ces" },
        { "el", "ell" },
        { "la", "lat" },
        { "he", "heb" },
        { "ar", "ara" },
        { "zh", "chi_sim" },
        { "ja", "jpn" },
        { "ko", "kor" },
    };
    // The part before the first '-': "de-AT" gives "de". A tag with no '-' is taken whole, because
    // find returns npos and substr stops at the end.
    const std::string_view language = tag.substr(0, tag.find('-'));
    const auto found = names.find(language);
    return found == names.end() ? std::string() : std::string(found->second);
}

bool hasLanguagePack(const std::string &language)
{
    quietTesseract();
    tesseract::TessBaseAPI engine;
    // Loading the pack is the test; Init returns 0 only when the language loaded.
    return engine.Init(nullptr, language.c_str(), tesseract::OEM_LSTM_ONLY) == 0;
}

std::string recognitionLanguages(const std::string &given, std::string_view documentTag)
{
    if (!given.empty()) {
        size_t start = 0;
        // The "<=" lets an empty last name come out of a trailing '+'. "deu+eng" gives "deu" (end
        // 3, start 4), then "eng" (end clamped to 7, start 8), and the loop stops. "deu+" gives
        // "deu", then "", which throws.
        while (start <= given.size()) {
            const size_t end = std::min(given.find('+', start), given.size());
            const std::string language = given.substr(start, end - start);
            if (language.empty())
                throw ConvertError("an empty language in /ocr=" + given);
            if (!hasLanguagePack(language))
                throw ConvertError("no Tesseract language pack for \"" + language
                    + "\" is installed (Debian: " + debianPackage(language) + ")");
            start = end + 1;
        }
        // Once every part has its pack, the given string is returned unchanged.
        return given;
    }
    if (const std::string language = tesseractLanguageOfTag(documentTag);
        !language.empty() && hasLanguagePack(language))
        return language;
    // English goes through the given-list check, so a missing English pack throws with its Debian
    // package name.
    return recognitionLanguages("eng", {});
}

/*
 * Parses the --ocr language list into Tesseract pack names and checks that each pack is installed.
 * parseOcrLanguages splits the text on commas and plus signs, looks each part up in kLanguages
 * (where any of a language's four names matches, in any letter case), and joins the distinct pack
 * names with '+'. tessdataFolder gives the folder that holds the packs. missingLanguagePack looks
 * there for each name's .traineddata file and reports the first one absent, with a package name to
 * install.
 */
#include "convert/ocrlanguages.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace {

struct Language {
    const char *tesseract; // the pack's name
    const char *iso1; // ISO 639-1, empty where there is none
    const char *other; // ISO 639-2/B where it differs from Tesseract's name
    const char *english;
};

// The languages of Tesseract's packs in Debian that people scan books in.
constexpr std::array<Language, 48> kLanguages { {
    { "afr", "af", "", "Afrikaans" },
    { "ara", "ar", "", "Arabic" },
    { "bel", "be", "", "Belarusian" },
    { "ben", "bn", "", "Bengali" },
    { "bul", "bg", "", "Bulgarian" },
    { "cat", "ca", "", "Catalan" },
    { "ces", "cs", "cze", "Czech" },
    { "chi_sim", "zh", "chi", "Chinese" },
    { "chi_tra", "", "", "Traditional Chinese" },
    { "dan", "da", "", "Danish" },
    { "deu", "de", "ger", "German" },
    { "ell", "el", "gre", "Greek" },
    { "eng", "en", "", "English" },
    { "epo", "eo", "", "Esperanto" },
    { "est", "et", "", "Estonian" },
    { "eus", "eu", "baq", "Basque" },
    { "fas", "fa", "per", "Persian" },
    { "fin", "fi", "", "Finnish" },
    { "fra", "fr", "fre", "French" },
    { "frk", "", "", "Fraktur" },
    { "gle", "ga", "", "Irish" },
    { "glg", "gl", "", "Galician" },
    { "grc", "", "", "Ancient Greek" },
    { "heb", "he", "", "Hebrew" },
    { "hin", "hi", "", "Hindi" },
    { "hrv", "hr", "", "Croatian" },
    { "hun", "hu", "", "Hungarian" },
    { "hye", "hy", "arm", "Armenian" },
    { "ind", "id", "", "Indonesian" },
    { "isl", "is", "ice", "Icelandic" },
    { "ita", "it", "", "Italian" },
    { "jpn", "ja", "", "Japanese" },
    { "kat", "ka", "geo", "Georgian" },
    { "kor", "ko", "", "Korean" },
    { "lat", "la", "", "Latin" },
    { "lav", "lv", "", "Latvian" },
    { "lit", "lt", "", "Lithuanian" },
    { "nld", "nl", "dut", "Dutch" },
    { "nor", "no", "", "Norwegian" },
    { "pol", "pl", "", "Polish" },
    { "por", "pt", "", "Portuguese" },
    { "ron", "ro", "rum", "Romanian" },
    { "rus", "ru", "", "Russian" },
    { "slk", "sk", "slo", "Slovak" },
    { "spa", "es", "", "Spanish" },
    { "swe", "sv", "", "Swedish" },
    { "tur", "tr", "", "Turkish" },
    { "ukr", "uk", "", "Ukrainian" },
} };

// A linear search in table order: "German", "de", "ger" and "deu" all find the deu row, and the
// first row holding a matching name wins.
const Language *findLanguage(const QString &code)
{
    for (const Language &language : kLanguages) {
        for (const char *name : { language.tesseract, language.iso1, language.other, language.english }) {
            // Empty fields are skipped, so an empty code never matches them.
            if (*name && code.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return &language;
        }
    }
    return nullptr;
}

} // namespace

OcrLanguages parseOcrLanguages(const QString &text)
{
    OcrLanguages result;
    QStringList names;
    static const QRegularExpression separators(QStringLiteral("[,+]"));
    // A name of Tesseract's that the table leaves out ("script/Latin") is
    // taken as it is, provided it holds nothing that reaches out of the
    // pack folder.
    static const QRegularExpression packName(QStringLiteral("^[a-z][a-z_]*(/[A-Za-z_]+)?$"));
    // "de, eng+French" becomes "deu+eng+fra"; an empty part anywhere, as in "eng,,deu", with a
    // trailing comma or in empty text, stops the parse with an error.
    for (const QString &part : text.split(separators)) {
        const QString code = part.trimmed();
        if (code.isEmpty()) {
            result.error = QStringLiteral("--ocr names an empty language: %1").arg(text);
            return result;
        }
        const Language *language = findLanguage(code);
        // The pattern needs a lowercase first letter and allows only letters and underscores, with
        // at most one slash: "script/Latin" passes, "../x" and "Deu1" fail.
        if (!language && !packName.match(code).hasMatch()) {
            result.error = QStringLiteral("--ocr names an unknown language: %1").arg(code);
            return result;
        }
        const QString name = language ? QLatin1String(language->tesseract) : code;
        // Aliases collapse to one pack name and repeats are dropped in first-seen order:
        // "en+eng+English" gives "eng".
        if (!names.contains(name))
            names << name;
    }
    result.names = names.join(u'+');
    return result;
}

QString tessdataFolder()
{
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    // A non-empty TESSDATA_PREFIX wins over the folder fixed at build time.
    return prefix.isEmpty() ? QStringLiteral(QUARVEL_TESSDATA_DIR) : prefix;
}

QString missingLanguagePack(const QString &names, const QString &folder)
{
    // Empty names are skipped, so an empty list returns empty text, which means nothing is
    // missing.
    for (const QString &name : names.split(u'+', Qt::SkipEmptyParts)) {
        if (QFileInfo(folder + u'/' + name + QStringLiteral(".traineddata")).isFile())
            continue;
        const Language *language = findLanguage(name);
        const QString named = language ? QStringLiteral("%1 (%2)").arg(QLatin1String(language->english), name) : name;
        QString package = QStringLiteral("tesseract-ocr-") + name.toLower();
        package.replace(u'_', u'-');
        return QStringLiteral("no language pack for %1 is installed: install %2").arg(named, package);
    }
    return {};
}

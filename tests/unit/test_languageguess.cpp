// The book's language from the document's metadata, or guessed from its text
// layer, as DjVuConvert decides it for the EPUB and for calibre.

#include "decode/languageguess.h"

#include <QTest>

// Three table-driven checks. The first turns a metadata value into a tag or an empty string. The
// second feeds words to LanguageGuess and reads back a tag, or "und" when it cannot decide. The
// third asks whether a tag reads right to left.
class TestLanguageGuess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheMetadata_data();
    void readsTheMetadata();
    void guessesFromTheText_data();
    void guessesFromTheText();
    void knowsRightToLeftLanguages_data();
    void knowsRightToLeftLanguages();
};

void TestLanguageGuess::readsTheMetadata_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("tag");
    QTest::newRow("tag") << "ru"
                         << "ru";
    QTest::newRow("tag with region") << "en-GB"
                                     << "en-GB";
    // An underscore locale becomes a hyphenated tag with its region in capitals.
    QTest::newRow("locale") << "pt_br"
                            << "pt-BR";
    // Surrounding whitespace is trimmed and the code is lower-cased.
    QTest::newRow("capitals and spaces") << "  DE \n"
                                         << "de";
    // A three-letter code maps to its two-letter form.
    QTest::newRow("three-letter code") << "rus"
                                       << "ru";
    // A language name is recognised in English, in the language itself (also in capitals with
    // accented letters) and in German, as the next rows show.
    QTest::newRow("English name") << "Russian"
                                  << "ru";
    QTest::newRow("native name") << "Русский"
                                 << "ru";
    QTest::newRow("native name in capitals") << "ΕΛΛΗΝΙΚΆ"
                                             << "el";
    QTest::newRow("German name") << "Deutsch"
                                 << "de";
    // A name inside a longer phrase is not picked out; only a whole code or name counts.
    QTest::newRow("sentence") << "written in English"
                              << "";
    // Anything not recognised gives an empty string here, never "und", unlike the text guesser
    // below.
    QTest::newRow("one letter") << "e"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("digits") << "1999"
                            << "";
}

void TestLanguageGuess::readsTheMetadata()
{
    QFETCH(QString, value);
    QFETCH(QString, tag);
    QCOMPARE(QString::fromStdString(languageTagFromMetadata(value.toStdString())), tag);
}

// The European rows are split on spaces to give many separate words. The Asian rows are single
// unspaced strings, so the guess cannot rest on word boundaries alone.
void TestLanguageGuess::guessesFromTheText_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("language");
    const QString english = QStringLiteral("The history of the town is the story of its river and the people "
                                           "that lived with it, which is told here");
    const QString german = QStringLiteral("Die Geschichte der Stadt ist die Geschichte des Flusses und der "
                                          "Menschen, die mit ihm lebten, und das nicht ohne Grund");
    const QString french = QStringLiteral("Les rues de la ville et les ponts des rivières sont une histoire "
                                          "qui est dans le cœur des gens");
    QTest::newRow("Russian") << QStringList { QStringLiteral("История"), QStringLiteral("города"),
        QStringLiteral("это"), QStringLiteral("история"), QStringLiteral("реки") }
                             << "ru";
    // Cyrillic text is not given ru on its script alone; these Ukrainian words must come out uk.
    QTest::newRow("Ukrainian") << QStringList { QStringLiteral("Історія"), QStringLiteral("міста"),
        QStringLiteral("це"), QStringLiteral("історія"), QStringLiteral("її"), QStringLiteral("річки") }
                               << "uk";
    QTest::newRow("Greek") << QStringList { QStringLiteral("Η ιστορία της πόλης είναι η ιστορία του ποταμού") } << "el";
    // Japanese shares Han characters with the Chinese row; this row also holds kana, and the two
    // must be told apart.
    QTest::newRow("Japanese") << QStringList { QStringLiteral("日本の歴史は長いです。東京はその中心にあります。") }
                              << "ja";
    QTest::newRow("Chinese") << QStringList { QStringLiteral("中国的历史很长，北京是中国的首都，也是文化中心。") }
                             << "zh";
    QTest::newRow("Korean") << QStringList {
        QStringLiteral("한국의 역사는 길고 서울은 그 중심입니다. 한강은 서울을 가로질러 흐릅니다")
    } << "ko";
    QTest::newRow("Hebrew") << QStringList { QStringLiteral("ההיסטוריה של העיר היא ההיסטוריה של הנהר") } << "he";
    QTest::newRow("English") << english.split(u' ') << "en";
    QTest::newRow("German") << german.split(u' ') << "de";
    QTest::newRow("French") << french.split(u' ') << "fr";
    // Latin letters without the common words of any language it knows.
    QTest::newRow("Latin, unknown words") << QStringList { QStringLiteral("Lorem"), QStringLiteral("ipsum"),
        QStringLiteral("dolor"), QStringLiteral("sit"), QStringLiteral("amet"), QStringLiteral("consectetur") }
                                          << "und";
    // Single Latin letters and formulas among Cyrillic words do not pull the guess away from ru.
    QTest::newRow("Russian with Latin formulas")
        << QStringList { QStringLiteral("Пусть"), QStringLiteral("x"), QStringLiteral("и"), QStringLiteral("y"),
               QStringLiteral("будут"), QStringLiteral("числами"), QStringLiteral("тогда"), QStringLiteral("x+y") }
        << "ru";
    // One short word is too little to name a language.
    QTest::newRow("too little text") << QStringList { QStringLiteral("Мир") } << "und";
    QTest::newRow("digits only") << QStringList { QStringLiteral("1234567890"), QStringLiteral("12345678901234567890") }
                                 << "und";
    // No calls to add() at all still give "und".
    QTest::newRow("no text") << QStringList {} << "und";
}

void TestLanguageGuess::guessesFromTheText()
{
    QFETCH(QStringList, words);
    QFETCH(QString, language);
    LanguageGuess guess;
    for (const QString &word : words)
        guess.add(word.toStdString());
    QCOMPARE(QString::fromStdString(guess.language()), language);
}

// Which page of a two-page scan comes first follows from the tag.
void TestLanguageGuess::knowsRightToLeftLanguages_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("rightToLeft");
    // A tag counts as right to left by its primary code, with or without a region. An Arabic
    // script subtag in either case also counts, even for ku and pa, whose bare codes are not right
    // to left.
    for (const char *tag : { "ar", "he", "fa", "ur", "yi", "ckb", "he-IL", "ar-EG", "ku-arab", "pa-Arab" })
        QTest::newRow(tag) << tag << true;
    // arn and heb-x only begin like ar and he and are not right to left, so the primary code must
    // match whole; zh-Hant has a script subtag that is not Arabic.
    for (const char *tag : { "en", "ru", "und", "", "ku", "arn", "heb-x", "en-GB", "zh-Hant" })
        QTest::newRow(*tag ? tag : "empty") << tag << false;
}

void TestLanguageGuess::knowsRightToLeftLanguages()
{
    QFETCH(QString, tag);
    QFETCH(bool, rightToLeft);
    QCOMPARE(isRightToLeftLanguage(tag.toStdString()), rightToLeft);
}

QTEST_GUILESS_MAIN(TestLanguageGuess)
#include "test_languageguess.moc"

/*
 * These tests check typed settings read and written through a SettingsStore over a file in a
 * temporary directory. init gives each test a new store over a file it has just deleted, so
 * nothing written by one test is seen by the next. The tests cover values that must come back
 * unchanged after the store is reopened, the defaults of absent keys, and a machine default that
 * is only called when needed. They also cover the words booleans are stored as, which texts read
 * back as booleans, and the TypeMismatch RuntimeError raised for any other text.
 */
#include "base/settings.h"
#include "platform/runtimeerror.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void valuesSurviveARestartUnchanged_data();
    void valuesSurviveARestartUnchanged();
    void absentKeysReadAsTheirDefaults();
    void machineDefaultIsAskedOnlyForAnAbsentKey();
    void booleansAreStoredAsWords();
    void booleansAreWordsOrNumbers_data();
    void booleansAreWordsOrNumbers();
    void otherTextIsATypeMismatch_data();
    void otherTextIsATypeMismatch();

private:
    // One directory serves every test function, so files written in it outlive a single test.
    QTemporaryDir m_dir;
    QScopedPointer<SettingsStore> m_store;
};

void SettingsTest::init()
{
    const QString file = m_dir.filePath(QStringLiteral("settings.ini"));
    // The directory outlives each test, so without this removal a key written earlier would read
    // as present and the absent-key tests would fail.
    QFile::remove(file);
    m_store.reset(new SettingsStore(file));
}

void SettingsTest::valuesSurviveARestartUnchanged_data()
{
    QTest::addColumn<QString>("value");
    // Each row holds characters a settings file treats specially: backslashes, commas, quotes,
    // equals signs, semicolons, hashes and edge spaces.
    QTest::newRow("spaces and backslashes") << QStringLiteral(" C:\\My Books\\\\Out\\ ");
    QTest::newRow("commas") << QStringLiteral("/home/a, b/c,d/");
    QTest::newRow("quotes and equals") << QStringLiteral("x=\"y\";z#w");
    // fromLatin1 turns each byte into one character, so these are single characters and not a
    // multi-byte sequence.
    QTest::newRow("scrambled bytes") << QString::fromLatin1("\x01\x7f\xa0\xff|\xe9");
    // An empty value must come back as a stored empty string and not as the "default" passed to
    // the typed read at the end of the test.
    QTest::newRow("empty") << QString();
}

void SettingsTest::valuesSurviveARestartUnchanged()
{
    QFETCH(QString, value);
    // This file is separate from m_store's and is shared by all rows; each row's write replaces
    // the previous row's value.
    const QString file = m_dir.filePath(QStringLiteral("roundtrip.ini"));
    {
        SettingsStore store(file);
        Settings::Text1.write(store, value);
    }
    // The first store's scope has ended, so this second store sees only what the first one left in
    // the file.
    const SettingsStore reopened(file);
    QCOMPARE(reopened.read(Settings::Text1.key()), value);
    // The typed read is given a default, and it must still return the value, which proves the key
    // counts as present even in the empty row.
    QCOMPARE(Settings::Text1.read(reopened, [] { return QStringLiteral("default"); }), value);
}

void SettingsTest::absentKeysReadAsTheirDefaults()
{
    QCOMPARE(Settings::Option1.read(*m_store), true);
    QCOMPARE(Settings::Option2.read(*m_store), false);
    QCOMPARE(Settings::LastFolder.read(*m_store), QString());
    QCOMPARE(Settings::Snapshot.read(*m_store), QString());
    QCOMPARE(Settings::HomePage.read(*m_store), QStringLiteral("https://quarvel.example.org/"));
    // Reading a default stores nothing.
    QVERIFY(!m_store->contains(Settings::Option1.key()));
}

void SettingsTest::machineDefaultIsAskedOnlyForAnAbsentKey()
{
    int asked = 0;
    const auto desktop = [&asked] {
        ++asked;
        return QStringLiteral("/home/reader/Desktop/");
    };
    // The key is absent, so the lambda runs once and its folder is returned.
    QCOMPARE(Settings::Text1.read(*m_store, desktop), QStringLiteral("/home/reader/Desktop/"));
    QCOMPARE(asked, 1);

    // A folder the user emptied stays empty.
    Settings::Text1.write(*m_store, QString());
    // Writing an empty string makes the key present, so the lambda is not called again and asked
    // stays at 1.
    QCOMPARE(Settings::Text1.read(*m_store, desktop), QString());
    QCOMPARE(asked, 1);
}

void SettingsTest::booleansAreStoredAsWords()
{
    Settings::Option1.write(*m_store, false);
    Settings::Option2.write(*m_store, true);
    // Booleans are stored as the capitalised words False and True, not as digits.
    QCOMPARE(m_store->read(Settings::Option1.key()), QStringLiteral("False"));
    QCOMPARE(m_store->read(Settings::Option2.key()), QStringLiteral("True"));
    QCOMPARE(Settings::Option1.read(*m_store), false);
    QCOMPARE(Settings::Option2.read(*m_store), true);
}

void SettingsTest::booleansAreWordsOrNumbers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    // Words are matched without regard to case and after trimming; a number reads false only when
    // it is zero, so both -1 and 0.5 read true.
    QTest::newRow("True") << QStringLiteral("True") << true;
    QTest::newRow("False") << QStringLiteral("False") << false;
    QTest::newRow("lower case") << QStringLiteral("true") << true;
    QTest::newRow("upper case") << QStringLiteral("FALSE") << false;
    QTest::newRow("padded") << QStringLiteral(" True ") << true;
    QTest::newRow("zero") << QStringLiteral("0") << false;
    QTest::newRow("minus one") << QStringLiteral("-1") << true;
    QTest::newRow("fraction") << QStringLiteral("0.5") << true;
}

void SettingsTest::booleansAreWordsOrNumbers()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    // A default opposite to the answer, so that only the stored text can give it.
    const Setting<bool> setting(Settings::Option1.key(), !expected);
    // The raw text goes in through the store itself, bypassing the typed writer so that any text
    // can be tried.
    m_store->write(setting.key(), stored);
    QCOMPARE(setting.read(*m_store), expected);
}

void SettingsTest::otherTextIsATypeMismatch_data()
{
    QTest::addColumn<QString>("stored");
    // An unknown word, empty text and a number followed by a word must all be refused rather than
    // read as either value.
    QTest::newRow("another word") << QStringLiteral("Yes");
    QTest::newRow("empty") << QString();
    QTest::newRow("number and text") << QStringLiteral("1 True");
}

void SettingsTest::otherTextIsATypeMismatch()
{
    QFETCH(QString, stored);
    m_store->write(Settings::Option1.key(), stored);
    try {
        Settings::Option1.read(*m_store);
        // This is reached only if the read returned instead of throwing.
        QFAIL("a text other than a word or a number was taken as a Boolean");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), ErrorNumber::TypeMismatch);
    }
}

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"

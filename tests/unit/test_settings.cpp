#include "app/settingsstore.h"
#include "platform/runtimeerror.h"

#include <QTemporaryDir>
#include <QTest>

class SettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesSurviveARestartUnchanged_data();
    void valuesSurviveARestartUnchanged();
    void absentKeyGivesTheDefaultsText();
    void booleansAreWordsOrNumbers_data();
    void booleansAreWordsOrNumbers();
    void otherTextIsATypeMismatch();

private:
    QTemporaryDir m_dir;
};

void SettingsTest::valuesSurviveARestartUnchanged_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("spaces and backslashes") << QStringLiteral(" C:\\My Books\\\\Out\\ ");
    QTest::newRow("commas") << QStringLiteral("/home/a, b/c,d/");
    QTest::newRow("quotes and equals") << QStringLiteral("x=\"y\";z#w");
    QTest::newRow("scrambled bytes") << QString::fromLatin1("\x01\x7f\xa0\xff|\xe9");
    QTest::newRow("empty") << QString();
}

void SettingsTest::valuesSurviveARestartUnchanged()
{
    QFETCH(QString, value);
    const QString file = m_dir.filePath(QStringLiteral("roundtrip.ini"));
    SettingsStore(file).write(SettingsKey::Text1, value);
    QCOMPARE(SettingsStore(file).read(SettingsKey::Text1, QStringLiteral("default")), value);
}

void SettingsTest::absentKeyGivesTheDefaultsText()
{
    SettingsStore store(m_dir.filePath(QStringLiteral("empty.ini")));
    QCOMPARE(store.read(SettingsKey::LastFolder), QString());
    QCOMPARE(store.read(SettingsKey::Snapshot, SettingsStore::boolText(false)), QStringLiteral("False"));
    QCOMPARE(store.readBool(SettingsKey::Option1, true), true);
    QCOMPARE(store.readBool(SettingsKey::Option2, false), false);
}

void SettingsTest::booleansAreWordsOrNumbers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << QStringLiteral("True") << true;
    QTest::newRow("False") << QStringLiteral("False") << false;
    QTest::newRow("lower case") << QStringLiteral("true") << true;
    QTest::newRow("zero") << QStringLiteral("0") << false;
    QTest::newRow("minus one") << QStringLiteral("-1") << true;
    QTest::newRow("fraction") << QStringLiteral("0.5") << true;
}

void SettingsTest::booleansAreWordsOrNumbers()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    SettingsStore store(m_dir.filePath(QStringLiteral("bool.ini")));
    store.write(SettingsKey::Option1, stored);
    QCOMPARE(store.readBool(SettingsKey::Option1, !expected), expected);
}

void SettingsTest::otherTextIsATypeMismatch()
{
    SettingsStore store(m_dir.filePath(QStringLiteral("bad.ini")));
    store.write(SettingsKey::Option1, QStringLiteral("Yes"));
    try {
        store.readBool(SettingsKey::Option1, true);
        QFAIL("a word other than True or False was taken as a Boolean");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), ErrorNumber::TypeMismatch);
    }
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "test_settings.moc"

/*
 * Checks that boundedMetadata cuts text to MetadataCharacters characters. A surrogate pair counts
 * as one character and is never split, and a letter is never parted from its combining mark.
 */
#include "book/metadatalength.h"

#include <QtTest>

class TestMetadataLength : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cutWhereACharacterEnds_data();
    void cutWhereACharacterEnds();
};

void TestMetadataLength::cutWhereACharacterEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The rows take MetadataCharacters to be 1000: 1001 pairs are cut to 1000, and left(999)
    // leaves exactly one character below the limit.
    const QString thousand(MetadataCharacters, u'a');
    const QString pair = QStringLiteral("\U0001F600");
    QTest::newRow("short") << QStringLiteral("Moby Dick") << QStringLiteral("Moby Dick");
    QTest::newRow("exactly the limit") << thousand << thousand;
    QTest::newRow("one over") << thousand + u'b' << thousand;
    QTest::newRow("a surrogate pair counts once") << QString(pair).repeated(1001) << QString(pair).repeated(1000);
    // 999 letters plus one pair make 1000 characters, so the pair stays whole and only 'b' is
    // dropped.
    QTest::newRow("a pair across the limit stays whole")
        << thousand.left(999) + pair + u'b' << thousand.left(999) + pair;
    // Here e and U+0301 would be characters 1000 and 1001; the cut falls before the e rather than
    // between it and its accent, leaving 999 letters.
    QTest::newRow("a letter keeps its combining mark")
        << thousand.left(999) + QStringLiteral("e\u0301") + u'b' << thousand.left(999);
    // A 131072-letter Cyrillic input is cut to the limit as well.
    QTest::newRow("128 KiB") << QString(131072, u'Ж') << QString(MetadataCharacters, u'Ж');
}

// calibre's command line takes the title and authors: they are cut to the
// limit, never inside a character.
void TestMetadataLength::cutWhereACharacterEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(boundedMetadata(text), expected);
}

QTEST_GUILESS_MAIN(TestMetadataLength)
#include "test_metadatalength.moc"

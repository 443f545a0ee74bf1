// The KF8 writer on its own, read back by the program's own reader: books
// whose indexes and text outgrow one record, where the record limits and
// the letters cut at record ends would show.

#include "book/bookfault.h"
#include "book/kf8writer.h"
#include "book/mobiheader.h"
#include "book/mobireader.h"
#include "book/palmdatabase.h"

#include <QTest>

namespace {

// The head of a PNG file, as much as the reader looks at: its signature
// and the header chunk with the size.
QByteArray pngHead(int width, int height)
{
    QByteArray bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (const int value : { width, height }) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
    }
    bytes.append("\x08\x00\x00\x00\x00", 5);
    bytes.append(QByteArray(4, '\0')); // its checksum, which no reader here checks
    return bytes;
}

FixedLayoutMetadata metadata()
{
    FixedLayoutMetadata book;
    book.title = QStringLiteral("Тест");
    book.language = QStringLiteral("ru");
    return book;
}

} // namespace

class TestKf8Writer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wordsSurviveRecordEnds_data();
    void wordsSurviveRecordEnds();
    void aLongOutlineFillsSeveralIndexRecords();
    void aBookWithoutPagesIsRefused();
};

void TestKf8Writer::wordsSurviveRecordEnds_data()
{
    QTest::addColumn<QString>("word");
    // One, two, three and four bytes a letter in UTF-8: text records are cut
    // every 4,096 bytes, wherever that falls in a letter.
    QTest::newRow("ASCII and markup characters") << QStringLiteral("a<&>\"b");
    QTest::newRow("Cyrillic") << QStringLiteral("Жили-были");
    QTest::newRow("Chinese") << QStringLiteral("第二章");
    QTest::newRow("beyond the BMP") << QStringLiteral("𝔄𝔅𝔆");
}

void TestKf8Writer::wordsSurviveRecordEnds()
{
    QFETCH(QString, word);
    Kf8Writer writer;
    QList<QStringList> expected;
    for (int page = 0; page < 6; ++page) {
        FixedLayoutPage view { 600, 800, pngHead(600, 800), {} };
        QStringList words;
        for (int i = 0; i < 40 + page * 7; ++i) {
            const QString text = word + QString::number(i);
            view.words.append({ text, QRect(10 + i % 10 * 50, 20 + i / 10 * 40, 45, 30) });
            words << text;
        }
        writer.addPage(view);
        expected << words;
    }

    const QByteArray file = writer.book(metadata());

    const MobiHeader header = readMobiHeader(PalmDatabase(file).record(0));
    QVERIFY2(header.textRecordCount > 3, "the text should span several records");
    const BookContents book = readMobiBook(file, BookFormat::Azw3);
    QCOMPARE(book.pages.size(), 6);
    QCOMPARE(book.pageText.size(), 6);
    for (int page = 0; page < 6; ++page) {
        QStringList words;
        for (const BookWord &found : book.pageText[page])
            words << found.text;
        QCOMPARE(words, expected[page]);
        QCOMPARE(book.pageText[page].at(11).box, QRect(60, 60, 45, 30));
    }
}

// Thousands of entries: the NCX index needs several records of entries and
// its labels several string records; the reader finds every entry in its
// place, at its level, on its page.
void TestKf8Writer::aLongOutlineFillsSeveralIndexRecords()
{
    Kf8Writer writer;
    for (int page = 0; page < 4; ++page)
        writer.addPage({ 1072, 1448, pngHead(1072, 1448), {} });
    FixedLayoutMetadata book = metadata();
    for (int i = 0; i < 6000; ++i)
        book.outline.append({ QStringLiteral("Раздел номер %1").arg(i), i % 3 == 0 ? 0 : 1, i * 4 / 6000 });

    const BookContents contents = readMobiBook(writer.book(book), BookFormat::Azw3);

    QCOMPARE(contents.toc.size(), 6000);
    for (int i = 0; i < 6000; ++i) {
        const TocEntry &entry = contents.toc[i];
        QCOMPARE(entry.title, book.outline[i].title);
        QCOMPARE(entry.level, book.outline[i].level);
        QCOMPARE(entry.pageIndex, book.outline[i].page);
    }
}

void TestKf8Writer::aBookWithoutPagesIsRefused()
{
    QVERIFY_THROWS_EXCEPTION(BookFault, Kf8Writer().book(metadata()));
}

QTEST_GUILESS_MAIN(TestKf8Writer)
#include "test_kf8writer.moc"

/*
 * These tests check the three parts of DjVuConvert's protocol: options turned into command-line
 * arguments and parsed back, output lines built by the *Line functions and read by
 * parseDjVuConvertLine, and BookInfo written by bookInfoText and read by readBookInfo. Round trips
 * compare the two sides through described(), which flattens every field into one byte string, so a
 * single lost character or bit shows up as a mismatch. Where the exact text is fixed, rows also
 * pin the arguments or the file contents. Refusal rows require the parsers to return an empty
 * optional, or readBookInfo to throw InfoFileError with a given message.
 */
#include "protocol/bookinfo.h"
#include "protocol/djvuconvertoptions.h"
#include "protocol/djvuconvertoutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// DjVuConvert's contract with the conversion run and PdfOutline: what one
// side writes, the other reads back as it was meant.
class ToolProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsSurviveTheCommandLine_data();
    void optionsSurviveTheCommandLine();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void outputLinesSurvive_data();
    void outputLinesSurvive();
    void otherLinesAreNoProtocol_data();
    void otherLinesAreNoProtocol();
    void bookInfoSurvivesTheFile_data();
    void bookInfoSurvivesTheFile();
    void infoFileReadLeniently();
    void unreadableInfoFilesThrow_data();
    void unreadableInfoFilesThrow();
};

// QTest data columns can only hold types registered this way.
Q_DECLARE_METATYPE(DjVuConvertOptions)
Q_DECLARE_METATYPE(BookInfo)

namespace {

using Arguments = std::vector<std::string>;

// Spaces, a leading slash, an equals sign, non-ASCII: nothing in a path or
// title may be taken for another option or lose a character.
const std::string AwkwardPath = "/tmp/two  words/=caf\xC3\xA9 /title=x.djvu";

// Each string field is followed by '|', then comes one digit per flag in the order gif, trim,
// verbose, split, ocr, then the fit as WxH and the reflow; with only gif set, the flags read
// "10000".
QByteArray described(const DjVuConvertOptions &options)
{
    QByteArray text;
    for (const std::string &field : { options.source, options.tiff, options.epub, options.info, options.cover,
             options.pictures, options.title, options.ocrLanguages })
        text += QByteArray::fromStdString(field) + '|';
    for (const bool flag : { options.gif, options.trim, options.verbose, options.split, options.ocr })
        text += flag ? '1' : '0';
    // Seventeen significant digits are enough to tell any two doubles apart, so a reflow that
    // changes in its last bit while passing through text makes the strings differ.
    return text + '|' + QByteArray::number(options.fit.width) + 'x' + QByteArray::number(options.fit.height) + '|'
        + QByteArray::number(options.reflow, 'g', 17);
}

// After the four fields, each outline entry becomes "level,page,title;", so the entry { 1, 40,
// "End " } becomes "1,40,End ;" with its trailing space kept.
QByteArray described(const BookInfo &info)
{
    QByteArray text;
    for (const std::string &field : { info.title, info.author, info.language, info.date })
        text += QByteArray::fromStdString(field) + '|';
    for (const BookInfo::Entry &entry : info.entries)
        text += QByteArray::number(entry.level) + ',' + QByteArray::number(entry.page) + ','
            + QByteArray::fromStdString(entry.title) + ';';
    return text;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // False if the file cannot be opened or if fewer bytes were written than given.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void ToolProtocolTest::optionsSurviveTheCommandLine_data()
{
    QTest::addColumn<DjVuConvertOptions>("options");
    // When a row's list is empty, only the round trip is checked and not the exact arguments.
    QTest::addColumn<QStringList>("expected"); // the arguments, when they matter here

    DjVuConvertOptions mobi;
    mobi.source = "/in/book.djvu";
    mobi.tiff = "/run/1.tif";
    mobi.info = "/run/1.info";
    mobi.cover = "/run/1.jpg";
    mobi.pictures = "/run/1.pages";
    mobi.title = "book";
    mobi.gif = true;
    // The run's MOBI line, in the order the tool has always been given it.
    QTest::newRow("a MOBI's pages") << mobi
                                    << QStringList { "/in/book.djvu", "/silent", "/convert=/run/1.tif",
                                           "/info=/run/1.info", "/cover=/run/1.jpg", "/pictures=/run/1.pages",
                                           "/title=book", "/gif" };

    // This row starts from the MOBI options and sets every remaining choice; its expected list
    // shows they follow /gif in the order fit, reflow, trim, verbose, split, ocr, and that /silent
    // always comes second.
    DjVuConvertOptions everything = mobi;
    everything.fit = { 1072, 1448 };
    everything.trim = true;
    everything.verbose = true;
    everything.split = true;
    everything.ocrLanguages = "eng+deu";
    everything.reflow = 1.85;
    QTest::newRow("every choice") << everything
                                  << QStringList { "/in/book.djvu", "/silent", "/convert=/run/1.tif",
                                         "/info=/run/1.info", "/cover=/run/1.jpg", "/pictures=/run/1.pages",
                                         "/title=book", "/gif", "/fit=1072x1448", "/reflow=1.85", "/trim", "/verbose",
                                         "/split", "/ocr=eng+deu" };

    // The source path, the EPUB path and the title all look like options, so the parser must take
    // each whole as the value of its own argument.
    DjVuConvertOptions epub;
    epub.source = AwkwardPath;
    epub.epub = AwkwardPath + ".epub";
    epub.title = "/fit=1x1 \xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0";
    // 65535 is the largest side the parser takes; a side of 65536 is among the refused rows.
    epub.fit = { 1, 65535 };
    epub.ocr = true;
    // Every scale the window and the batch command can give comes back the
    // same number.
    epub.reflow = 1.0 / 0.3;
    QTest::newRow("an EPUB of awkward names") << epub << QStringList();

    // The smallest accepted command line: a source and a TIFF target.
    DjVuConvertOptions bare;
    bare.source = "/in/book.djvu";
    bare.tiff = "/run/1.tif";
    QTest::newRow("nothing but the TIFF") << bare << QStringList { "/in/book.djvu", "/silent", "/convert=/run/1.tif" };
}

void ToolProtocolTest::optionsSurviveTheCommandLine()
{
    QFETCH(DjVuConvertOptions, options);
    QFETCH(QStringList, expected);

    // The arguments are built first, compared only when a row gives them, and then parsed back;
    // the parse must succeed and restore every field.
    const Arguments arguments = djvuConvertArguments(options);
    if (!expected.isEmpty()) {
        QStringList written;
        for (const std::string &argument : arguments)
            written << QString::fromStdString(argument);
        QCOMPARE(written, expected);
    }
    const std::optional<DjVuConvertOptions> read = parseDjVuConvertArguments(arguments);
    QVERIFY(read);
    QCOMPARE(described(*read), described(options));
}

void ToolProtocolTest::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString source = QStringLiteral("/in/book.djvu");
    QTest::newRow("the source alone") << QStringList { source };
    QTest::newRow("neither TIFF nor EPUB") << QStringList { source, "/silent" };
    QTest::newRow("both TIFF and EPUB") << QStringList { source, "/convert=a.tif", "/epub=a.epub" };
    QTest::newRow("unknown option") << QStringList { source, "/convert=a.tif", "/colour" };
    QTest::newRow("a flag with a value") << QStringList { source, "/convert=a.tif", "/trim=yes" };
    // An empty value is refused for the source and for the info, cover and picture paths.
    QTest::newRow("empty source") << QStringList { "", "/convert=a.tif" };
    QTest::newRow("empty info file") << QStringList { source, "/convert=a.tif", "/info=" };
    QTest::newRow("empty cover") << QStringList { source, "/convert=a.tif", "/cover=" };
    QTest::newRow("empty picture folder") << QStringList { source, "/convert=a.tif", "/pictures=" };
    // /gif is refused without a picture folder, and a picture folder is refused with an EPUB
    // target.
    QTest::newRow("GIF without pictures") << QStringList { source, "/convert=a.tif", "/gif" };
    QTest::newRow("pictures of an EPUB") << QStringList { source, "/epub=a.epub", "/pictures=p" };
    // The fit must be two positive numbers joined by a lowercase x, with no signs, spaces, units
    // or third part, and neither number above 65535.
    for (const char *fit :
        { "1072", "0x1448", "1072x0", "-1x5", "1072X1448", "1072x1448px", " 1x2", "65536x1", "x", "1x2x3" })
        QTest::newRow(qPrintable(QStringLiteral("/fit=%1").arg(fit)))
            << QStringList { source, "/convert=a.tif", QStringLiteral("/fit=") + fit };
    // /reflow is refused without a /fit.
    QTest::newRow("reflow without a screen") << QStringList { source, "/epub=a.epub", "/reflow=1.6" };
    // A scale must be a plain decimal with digits on both sides of any point; 0.5 and 4.5 are
    // refused as out of range, while 1.85 and 1.0/0.3 are taken in the rows above.
    for (const char *scale : { "", "0.5", "4.5", "1,6", "+2", "1e0", "1.", ".5", "1.6.1", "2 ", "inf", "nan" })
        QTest::newRow(qPrintable(QStringLiteral("/reflow=%1").arg(scale)))
            << QStringList { source, "/epub=a.epub", "/fit=1072x1448", QStringLiteral("/reflow=") + scale };
}

void ToolProtocolTest::refusedCommandLines()
{
    QFETCH(QStringList, arguments);
    Arguments list;
    for (const QString &argument : arguments)
        list.push_back(argument.toStdString());
    QVERIFY(!parseDjVuConvertArguments(list));
}

void ToolProtocolTest::outputLinesSurvive_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QByteArray>("reason");
    // A null point stands for lines of other kinds, which carry no source pages.
    QTest::addColumn<QPoint>("sources"); // the first and the last of a book page
    using Kind = DjVuConvertLine::Kind;

    // pageDoneLine(12, 370) reads back as PageDone with number 12 and page count 370; fields a
    // kind lacks read as 0 or empty.
    QTest::newRow("page") << QByteArray::fromStdString(pageDoneLine(12, 370)) << int(Kind::PageDone) << 12 << 370
                          << QByteArray() << QPoint();
    // The reason contains quotes, a colon and bytes above ASCII, and all of them must come back
    // unchanged after the line's own separator.
    const QByteArray reason = "the file \"p: 3.djvu\" of page 3 is missing \xE2\x80\x94 caf\xC3\xA9";
    QTest::newRow("damaged page") << QByteArray::fromStdString(damagedPageLine(3, reason.toStdString()))
                                  << int(Kind::DamagedPage) << 3 << 0 << reason << QPoint();
    QTest::newRow("damaged page without words") << QByteArray::fromStdString(damagedPageLine(7, ""))
                                                << int(Kind::DamagedPage) << 7 << 0 << QByteArray() << QPoint();
    QTest::newRow("pages written") << QByteArray::fromStdString(pagesWrittenLine(41)) << int(Kind::PagesWritten) << 41
                                   << 0 << QByteArray() << QPoint();
    QTest::newRow("recognising") << QByteArray::fromStdString(recognisingPageLine(5, 9)) << int(Kind::Recognising) << 5
                                 << 9 << QByteArray() << QPoint();
    // bookPageLine(4, 3, 5) says book page 4 came from source pages 3 to 5; a page from a single
    // source gives the same number twice.
    QTest::newRow("book page of pages") << QByteArray::fromStdString(bookPageLine(4, 3, 5)) << int(Kind::BookPage) << 4
                                        << 0 << QByteArray() << QPoint(3, 5);
    QTest::newRow("book page of one page") << QByteArray::fromStdString(bookPageLine(6, 7, 7)) << int(Kind::BookPage)
                                           << 6 << 0 << QByteArray() << QPoint(7, 7);
}

void ToolProtocolTest::outputLinesSurvive()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(int, pageCount);
    QFETCH(QByteArray, reason);
    QFETCH(QPoint, sources);

    // A built line must not contain a newline, because the reader takes output one line at a time.
    QVERIFY(!line.contains('\n'));
    const std::optional<DjVuConvertLine> read = parseDjVuConvertLine(line.toStdString());
    QVERIFY(read);
    QCOMPARE(int(read->kind), kind);
    QCOMPARE(read->number, number);
    QCOMPARE(read->pageCount, pageCount);
    QCOMPARE(QByteArray::fromStdString(read->reason), reason);
    QCOMPARE(QPoint(read->firstSource, read->lastSource), sources);
}

void ToolProtocolTest::otherLinesAreNoProtocol_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a library's warning") << QByteArray("Warning: page 3 of 9 looks odd");
    QTest::newRow("count missing") << QByteArray("page 3 of ");
    QTest::newRow("not a number") << QByteArray("page three of 9");
    // The reader is strict: no sign, no trailing words, lowercase "page" only, and a count too
    // large for an int is refused rather than wrapped.
    QTest::newRow("signed") << QByteArray("page -3 of 9");
    QTest::newRow("trailing words") << QByteArray("page 3 of 9 done");
    QTest::newRow("capitalised") << QByteArray("Page 3 of 9");
    QTest::newRow("damage without separator") << QByteArray("damaged page 3 is damaged");
    QTest::newRow("written not a number") << QByteArray("pages written: many");
    QTest::newRow("too large") << QByteArray("pages written: 99999999999999999999");
    // A range must run forwards, use the plural form "pages" and have both ends; a single source
    // is written in the singular form without a range.
    QTest::newRow("sources backwards") << QByteArray("book page 2: source pages 5-3");
    QTest::newRow("one source as a range") << QByteArray("book page 2: source page 3-5");
    QTest::newRow("range without its end") << QByteArray("book page 2: source pages 3-");
    QTest::newRow("sources missing") << QByteArray("book page 2: ");
}

void ToolProtocolTest::otherLinesAreNoProtocol()
{
    QFETCH(QByteArray, line);
    QVERIFY(!parseDjVuConvertLine(line.toStdString()));
}

void ToolProtocolTest::bookInfoSurvivesTheFile_data()
{
    QTest::addColumn<BookInfo>("info");
    // An empty value means only the round trip is checked.
    QTest::addColumn<QByteArray>("expected"); // the file, when it matters here

    // Empty fields are left out of the file, so a book with only a language becomes a single
    // record.
    QTest::newRow("nothing known") << BookInfo {
        .title = {}, .author = {}, .language = "und", .date = {}, .entries = {}
    } << QByteArray("language\tund\n");
    // Each record is a key, a tab and the value on its own line; an outline entry is "entry",
    // level, page and title, tab-separated, and a title's trailing space is kept.
    QTest::newRow("every record")
        << BookInfo { .title = "\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xBC\xD0\xB8\xD1\x80",
               .author = "A. N. Other",
               .language = "ru",
               .date = "1869-03",
               .entries = { { 1, 1, "Part one" }, { 2, 3, "\xE7\xAC\xAC\xE4\xB8\x80" }, { 1, 40, "End " } } }
        << QByteArray("title\t\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 \xD0\xB8 \xD0\xBC\xD0\xB8\xD1\x80\n"
                      "author\tA. N. Other\nlanguage\tru\ndate\t1869-03\nentry\t1\t1\tPart one\n"
                      "entry\t2\t3\t\xE7\xAC\xAC\xE4\xB8\x80\nentry\t1\t40\tEnd \n");
    // An outline title that is only a number, or empty, is a title like any.
    QTest::newRow("titles like fields") << BookInfo { .title = "entry",
        .author = {},
        .language = "und",
        .date = {},
        .entries = { { 3, 7, "12" }, { 1, 2, "" }, { 1, 99999, "page past the end" } } }
                                        << QByteArray();
}

void ToolProtocolTest::bookInfoSurvivesTheFile()
{
    QFETCH(BookInfo, info);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.info"));

    // The text is compared first when the row fixes it, then written to a file and read back,
    // because readBookInfo reads only from a path.
    const QByteArray text = QByteArray::fromStdString(bookInfoText(info));
    if (!expected.isEmpty())
        QCOMPARE(text, expected);
    QVERIFY(writeBytes(path, text));
    QCOMPARE(described(readBookInfo(path.toStdString())), described(info));
}

// A byte order mark, CR line ends, a last line without its end and records
// of kinds a reader does not know are all taken.
void ToolProtocolTest::infoFileReadLeniently()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.info"));
    // The file has a byte order mark, CRLF line ends, a blank line, an unknown "subject" record
    // and a last line with no line end.
    QVERIFY(writeBytes(path,
        "\xEF\xBB\xBFtitle\tT\r\nsubject\tsomething new\r\nlanguage\tde\r\n\r\nentry\t1\t2\tOne\r\nentry\t2\t3\tTwo"));

    // The unknown record is dropped and the blank line is skipped, and the last entry is still
    // read.
    const BookInfo expected {
        .title = "T", .author = {}, .language = "de", .date = {}, .entries = { { 1, 2, "One" }, { 2, 3, "Two" } }
    };
    QCOMPARE(described(readBookInfo(path.toStdString())), described(expected));
}

void ToolProtocolTest::unreadableInfoFilesThrow_data()
{
    // A row with empty contents writes no file, which is how the missing-file case is made.
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray()
                             << QStringLiteral("cannot read the info file %1: No such file or directory");
    QTest::newRow("level not a number") << QByteArray("title\tT\nentry\tone\t2\tTwo\n")
                                        << QStringLiteral("malformed outline entry on line 2 of %1");
    QTest::newRow("level zero") << QByteArray("entry\t0\t2\tTwo\n")
                                << QStringLiteral("malformed outline entry on line 1 of %1");
    QTest::newRow("page missing") << QByteArray("language\tund\n\nentry\t1\n")
                                  << QStringLiteral("malformed outline entry on line 3 of %1");
    QTest::newRow("title missing") << QByteArray("entry\t1\t2\n")
                                   << QStringLiteral("malformed outline entry on line 1 of %1");
}

void ToolProtocolTest::unreadableInfoFilesThrow()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.info"));
    if (!contents.isEmpty())
        QVERIFY(writeBytes(path, contents));

    try {
        (void)readBookInfo(path.toStdString());
        QFAIL("no error");
    } catch (const InfoFileError &error) {
        // The %1 in each expected message is replaced with the file's path before the comparison.
        QCOMPARE(QString::fromStdString(error.what()), message.arg(path));
    }
}

QTEST_GUILESS_MAIN(ToolProtocolTest)
#include "test_toolprotocol.moc"

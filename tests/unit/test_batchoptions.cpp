/*
 * Drives the batch converter's argument parser through tables of command lines and checks the
 * BatchOptions it returns: book format, screen, switches, job count, output folder and inputs, or
 * the usage error for each bad argument. Every case passes through command(), so each argument
 * list starts with a program name as a real command line does. Paths are compared after
 * absolute(), because the parser gives back inputs and the output folder as cleaned absolute paths
 * against the current folder. Other cases round-trip options through childArguments, check the
 * screen and reader tables, and require batchUsage to name every option.
 */
#include "batch/batchoptions.h"
#include "convert/readers.h"
#include "convert/screens.h"

#include <QDir>
#include <QtTest>

// The command line of quarvel-convert, read as a table of cases.
class BatchOptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void optionsAreRead_data();
    void optionsAreRead();
    void faultsAreUsageErrors_data();
    void faultsAreUsageErrors();
    void misnamedInputsAreKeptApart();
    void childGetsTheSameOptions_data();
    void childGetsTheSameOptions();
    void screenTableAndSizes_data();
    void screenTableAndSizes();
    void readersAreListedAndChosenById();
    void splitSpreadsIsRead();
    void typeScaleIsRead_data();
    void typeScaleIsRead();
    void ocrLanguagesAreRead_data();
    void ocrLanguagesAreRead();
    void usageNamesEveryOptionAndExitStatus();
};

namespace {

// Puts a program name in front so each table row only lists what follows it on the command line.
QStringList command(const QStringList &arguments)
{
    return QStringList { QStringLiteral("quarvel-convert") } + arguments;
}

// Resolves a path against the process's current folder and cleans it, so "shelf/" becomes the
// current folder plus "/shelf" with no trailing slash, the form the parser is expected to return.
QString absolute(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace

void BatchOptionsTest::optionsAreRead_data()
{
    // Format is kept as an int so the table can hold BookFormat values; an invalid QSize in the
    // screen column means no screen was chosen.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("skipExisting");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QString>("outputFolder"); // relative to the current folder, or empty
    QTest::addColumn<QStringList>("inputs"); // relative to the current folder

    const int mobi = int(BookFormat::Mobi);
    const int azw3 = int(BookFormat::Azw3);
    const int epub = int(BookFormat::Epub);
    // A default QSize is invalid (-1 by -1), the value expected when no --device is given.
    const QSize none;
    // Given only a document: mobi, no screen, no trimming or skipping, one job and no output
    // folder.
    QTest::newRow("defaults") << QStringList { "a.djvu" } << mobi << none << false << false << 1 << QString()
                              << QStringList { "a.djvu" };
    QTest::newRow("format epub") << QStringList { "--format", "epub", "a.djvu" } << epub << none << false << false << 1
                                 << QString() << QStringList { "a.djvu" };
    QTest::newRow("format=AZW3") << QStringList { "--format=AZW3", "a.djvu" } << azw3 << none << false << false << 1
                                 << QString() << QStringList { "a.djvu" };
    // A leading dot is accepted, so ".mobi" reads as mobi.
    QTest::newRow("format with dot") << QStringList { "--format", ".mobi", "a.djvu" } << mobi << none << false << false
                                     << 1 << QString() << QStringList { "a.djvu" };
    QTest::newRow("device key") << QStringList { "--device", "6in", "a.djvu" } << mobi << QSize(1072, 1448) << false
                                << false << 1 << QString() << QStringList { "a.djvu" };
    // Device keys match in any letter case: "6.8IN" gives the same size as "6.8in" in
    // screenTableAndSizes.
    QTest::newRow("device key any case") << QStringList { "--device=6.8IN", "a.djvu" } << mobi << QSize(1236, 1648)
                                         << false << false << 1 << QString() << QStringList { "a.djvu" };
    QTest::newRow("device size") << QStringList { "--device", "1000x1500", "a.djvu" } << mobi << QSize(1000, 1500)
                                 << false << false << 1 << QString() << QStringList { "a.djvu" };
    // Switches may come after documents; options and names can be mixed in any order.
    QTest::newRow("trim and skip") << QStringList { "--trim", "a.djvu", "--skip-existing" } << mobi << none << true
                                   << true << 1 << QString() << QStringList { "a.djvu" };
    QTest::newRow("jobs") << QStringList { "--jobs", "2", "a.djvu" } << mobi << none << false << false << 2 << QString()
                          << QStringList { "a.djvu" };
    // 64 is the largest job count accepted; the next number, 65, is refused in
    // faultsAreUsageErrors.
    QTest::newRow("-j") << QStringList { "-j", "64", "a.djvu" } << mobi << none << false << false << 64 << QString()
                        << QStringList { "a.djvu" };
    QTest::newRow("jobs=") << QStringList { "--jobs=3", "a.djvu" } << mobi << none << false << false << 3 << QString()
                           << QStringList { "a.djvu" };
    QTest::newRow("out") << QStringList { "--out", "books", "a.djvu" } << mobi << none << false << false << 1 << "books"
                         << QStringList { "a.djvu" };
    // When an option is given twice, the later value replaces the earlier one.
    QTest::newRow("-o and out= last wins") << QStringList { "-o", "first", "a.djvu", "--out=books" } << mobi << none
                                           << false << false << 1 << "books" << QStringList { "a.djvu" };
    // After "--" every argument is a document, even one that starts with dashes or spells a real
    // option.
    QTest::newRow("names after --") << QStringList { "--", "--trim", "-b.djvu" } << mobi << none << false << false << 1
                                    << QString() << QStringList { "--trim", "-b.djvu" };
    // Inputs keep their command-line order rather than being sorted, and a folder's trailing slash
    // is dropped by the cleaning.
    QTest::newRow("files and folders in order")
        << QStringList { "z.djvu", "shelf/", "a.djvu" } << mobi << none << false << false << 1 << QString()
        << QStringList { "z.djvu", "shelf", "a.djvu" };
}

void BatchOptionsTest::optionsAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, format);
    QFETCH(QSize, screen);
    QFETCH(bool, trim);
    QFETCH(bool, skipExisting);
    QFETCH(int, jobs);
    QFETCH(QString, outputFolder);
    QFETCH(QStringList, inputs);

    const BatchOptions options = parseBatchOptions(command(arguments));

    QCOMPARE(options.error, QString());
    QCOMPARE(int(options.book.format), format);
    QCOMPARE(options.book.screen, screen);
    QCOMPARE(options.book.trimMargins, trim);
    QCOMPARE(options.skipExisting, skipExisting);
    QCOMPARE(options.jobs, jobs);
    // A given output folder comes back absolute with exactly one trailing slash, e.g. "books"
    // becomes the current folder plus "/books/"; none stays empty.
    QCOMPARE(options.outputFolder, outputFolder.isEmpty() ? QString() : absolute(outputFolder) + u'/');
    QStringList expected;
    for (const QString &input : std::as_const(inputs))
        expected << absolute(input);
    QCOMPARE(options.inputs, expected);
    // reportProtocol stays off for these command lines; in childGetsTheSameOptions it is on for
    // the child.
    QVERIFY(!options.reportProtocol);
}

void BatchOptionsTest::faultsAreUsageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    // Each expected text is only a prefix; the parser may add more after it, as the hint after an
    // unknown reader id shows.
    QTest::newRow("unknown option") << QStringList { "--fast", "a.djvu" } << "unknown option --fast";
    // --out at the end with nothing after it, an empty next argument and an empty "=" value all
    // give the same error.
    QTest::newRow("out without folder") << QStringList { "a.djvu", "--out" } << "--out needs a folder";
    QTest::newRow("out empty") << QStringList { "--out", "", "a.djvu" } << "--out needs a folder";
    QTest::newRow("out= empty") << QStringList { "--out=", "a.djvu" } << "--out needs a folder";
    QTest::newRow("unknown format") << QStringList { "--format", "pdf", "a.djvu" } << "unknown format pdf";
    QTest::newRow("format without name") << QStringList { "a.djvu", "--format" } << "--format needs mobi, azw3 or epub";
    QTest::newRow("unknown screen") << QStringList { "--device", "5in", "a.djvu" } << "unknown screen 5in";
    // A typed size with a side below 100 or above 10000 gets the same message as an unknown key;
    // screenTableAndSizes shows both bounds are allowed.
    QTest::newRow("screen too small") << QStringList { "--device", "99x800", "a.djvu" } << "unknown screen 99x800";
    QTest::newRow("screen too large") << QStringList { "--device", "800x10001", "a.djvu" }
                                      << "unknown screen 800x10001";
    // A half-given size and a leading sign are refused, so both sides must be plain digits.
    QTest::newRow("screen half given") << QStringList { "--device", "800x", "a.djvu" } << "unknown screen 800x";
    QTest::newRow("screen signed") << QStringList { "--device", "+800x900", "a.djvu" } << "unknown screen +800x900";
    QTest::newRow("jobs zero") << QStringList { "--jobs", "0", "a.djvu" } << "--jobs needs a number from 1 to 64";
    // The message names the spelling that was used, -j or --jobs.
    QTest::newRow("jobs too many") << QStringList { "-j", "65", "a.djvu" } << "-j needs a number from 1 to 64";
    QTest::newRow("jobs negative") << QStringList { "--jobs=-2", "a.djvu" } << "--jobs needs a number from 1 to 64";
    QTest::newRow("jobs not a number") << QStringList { "--jobs", "two", "a.djvu" }
                                       << "--jobs needs a number from 1 to 64";
    // Switches that take no value refuse the "=value" form.
    QTest::newRow("switch with a value") << QStringList { "--trim=yes", "a.djvu" } << "--trim takes no value";
}

void BatchOptionsTest::faultsAreUsageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    // The parser is run a second time only to print the actual error when the prefix does not
    // match.
    QVERIFY2(parseBatchOptions(command(arguments)).error.startsWith(error),
        qPrintable(parseBatchOptions(command(arguments)).error));
}

void BatchOptionsTest::misnamedInputsAreKeptApart()
{
    // With this second argument, the name holding U+FFFD goes to misnamedInputs and the other name
    // stays in inputs.
    const BatchOptions options = parseBatchOptions(
        command({ "--out", "books", "good.djvu", "bad\uFFFD.djvu" }), { true, true, true, true, false });
    QCOMPARE(options.inputs, QStringList { absolute("good.djvu") });
    QCOMPARE(options.misnamedInputs, QStringList { absolute("bad\uFFFD.djvu") });
}

void BatchOptionsTest::childGetsTheSameOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("defaults") << QStringList { "a.djvu" };
    // Sets every option at once so that each of them must survive the round trip to a child.
    QTest::newRow("everything") << QStringList { "--out", "books", "--format", "epub", "--device", "7in", "--trim",
        "--skip-existing", "--jobs", "2", "a.djvu" };
    QTest::newRow("typed screen") << QStringList { "--device", "640x960", "--format", "azw3", "a.djvu" };
    QTest::newRow("verbose") << QStringList { "--verbose", "--jobs", "2", "a.djvu" };
    QTest::newRow("reader and split spreads")
        << QStringList { "--device", "clara-bw", "--split-spreads", "--format", "epub", "a.djvu" };
    QTest::newRow("reflowed") << QStringList { "--type-scale", "1.85", "--format", "azw3", "a.djvu" };
    QTest::newRow("ocr") << QStringList { "--ocr", "--format", "epub", "--jobs", "2", "a.djvu" };
    QTest::newRow("ocr languages") << QStringList { "--ocr=de,en", "--format", "epub", "--jobs", "2", "a.djvu" };
}

// A child of --jobs must make exactly the book its parent would have made.
void BatchOptionsTest::childGetsTheSameOptions()
{
    QFETCH(QStringList, arguments);
    const BatchOptions parent = parseBatchOptions(command(arguments));
    QVERIFY(parent.error.isEmpty());
    // Each name would be taken for an option or split apart if passed on carelessly, so the child
    // must read all three back exactly as documents.
    const QStringList documents { "/lib/-leading dash.djvu", "/lib/two  spaces.djvu", "/lib/--trim" };

    // childArguments gives the child's arguments without a program name; command() adds one just
    // as for the parent.
    const BatchOptions child = parseBatchOptions(command(childArguments(parent, documents)));

    QCOMPARE(child.error, QString());
    QVERIFY(child.reportProtocol);
    QCOMPARE(child.inputs, documents);
    QCOMPARE(child.outputFolder, parent.outputFolder);
    QCOMPARE(child.book.format, parent.book.format);
    QCOMPARE(child.book.screen, parent.book.screen);
    QCOMPARE(child.book.trimMargins, parent.book.trimMargins);
    // Verbose is checked against the parent's own command line rather than the parsed parent.
    QCOMPARE(child.verbose, arguments.contains(QStringLiteral("--verbose")));
    QCOMPARE(child.book.splitSpreads, parent.book.splitSpreads);
    QCOMPARE(child.book.typeScale, parent.book.typeScale);
    QCOMPARE(child.book.recogniseText, parent.book.recogniseText);
    QCOMPARE(child.book.ocrLanguages, parent.book.ocrLanguages);
    // The parent has sorted out skipping and spreading; a child does neither.
    QVERIFY(!child.skipExisting);
    // A child always runs a single job, whatever the parent's --jobs was.
    QCOMPARE(child.jobs, 1);
}

void BatchOptionsTest::screenTableAndSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    // Keys map to fixed sizes from the screen table; these rows pin four of them.
    QTest::newRow("6in") << "6in" << QSize(1072, 1448);
    QTest::newRow("6.8in") << "6.8in" << QSize(1236, 1648);
    QTest::newRow("7in") << "7in" << QSize(1264, 1680);
    QTest::newRow("10.2in") << "10.2in" << QSize(1860, 2480);
    // A multiplication sign with spaces around it is read like "x".
    QTest::newRow("times sign and spaces") << QStringLiteral("1072 × 1448") << QSize(1072, 1448);
    QTest::newRow("capital X") << "758X1024" << QSize(758, 1024);
    // Width and height keep the given order; a landscape size is not turned upright.
    QTest::newRow("landscape kept") << "1448x1072" << QSize(1448, 1072);
    QTest::newRow("smallest") << "100x100" << QSize(100, 100);
    QTest::newRow("largest") << "10000x10000" << QSize(10000, 10000);
    // Rows that must fail expect an invalid QSize, since value_or turns an empty optional into
    // QSize().
    QTest::newRow("two crosses") << "100x100x100" << QSize();
    QTest::newRow("no cross") << "1072" << QSize();
    QTest::newRow("decimal") << "1072.5x1448" << QSize();
    QTest::newRow("empty") << "" << QSize();
}

void BatchOptionsTest::screenTableAndSizes()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QCOMPARE(screenFromText(text).value_or(QSize()), size);
}

// --list-devices prints the reader table, one reader a line led by its id,
// and --device takes every id it prints, in any letter case.
void BatchOptionsTest::readersAreListedAndChosenById()
{
    // --list-devices is valid alone, without any document.
    const BatchOptions listing = parseBatchOptions(command({ "--list-devices" }));
    QCOMPARE(listing.error, QString());
    QVERIFY(listing.listDevices);

    const QList<EReader> &readers = eReaders();
    // Only a floor on the count is set, so adding readers to the table does not break this test.
    QVERIFY(readers.size() >= 20);
    // deviceList gives one line per reader, in the same order as eReaders, with empty lines
    // dropped before counting.
    const QStringList lines = deviceList().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), readers.size());
    QSet<QString> ids;
    QSet<QString> makers;
    for (qsizetype i = 0; i < readers.size(); ++i) {
        const EReader &reader = readers.at(i);
        const QString &line = lines.at(i);
        // The first space-separated word of each line is the reader's id.
        QCOMPARE(line.section(u' ', 0, 0), reader.id);
        // Each line must also show the maker, the model, the size in inches followed by a
        // double-quote mark, the resolution as WxH and the pixel density, e.g. "1236x1648" and
        // "226 ppi".
        for (const QString &part : { reader.maker, reader.model, reader.inches + u'"',
                 QStringLiteral("%1x%2").arg(reader.screen.width()).arg(reader.screen.height()),
                 QStringLiteral("%1 ppi").arg(reader.ppi) })
            QVERIFY2(line.contains(part), qPrintable(line + QStringLiteral(" lacks ") + part));
        // Every reader's screen must be taller than it is wide and denser than 100 ppi.
        QVERIFY2(reader.screen.width() < reader.screen.height() && reader.ppi > 100, qPrintable(reader.id));
        // An id is one word, and never a screen's key.
        QVERIFY2(!reader.id.contains(u' ') && !screenByKey(reader.id), qPrintable(reader.id));
        ids.insert(reader.id);
        makers.insert(reader.maker);

        // An id in capitals still selects the reader and yields its screen size.
        const BatchOptions options = parseBatchOptions(command({ "--device", reader.id.toUpper(), "a.djvu" }));
        QCOMPARE(options.error, QString());
        QCOMPARE(options.book.screen, reader.screen);
    }
    // The set is as large as the table only if no id repeats.
    QCOMPARE(ids.size(), readers.size());
    // The makers must be exactly this set, so adding a reader from another maker needs this line
    // changed too.
    QCOMPARE(makers, QSet<QString>({ "Amazon", "Kobo", "PocketBook", "Onyx", "reMarkable" }));
    QCOMPARE(readerById(QStringLiteral("paperwhite-5"))->screen, QSize(1236, 1648));
    QCOMPARE(readerById(QStringLiteral("remarkable-2"))->ppi, 226);
    // An id that is not in the table gets the unknown-screen error, followed by a pointer to
    // --list-devices.
    QVERIFY(parseBatchOptions(command({ "--device", "paperwhite-7", "a.djvu" }))
                .error.startsWith(QStringLiteral("unknown screen paperwhite-7 (a reader's id from --list-devices")));
}

void BatchOptionsTest::splitSpreadsIsRead()
{
    // Split spreads is off by default and can be combined with --trim.
    QVERIFY(!parseBatchOptions(command({ "a.djvu" })).book.splitSpreads);
    const BatchOptions options = parseBatchOptions(command({ "--split-spreads", "--trim", "a.djvu" }));
    QCOMPARE(options.error, QString());
    QVERIFY(options.book.splitSpreads);
    QVERIFY(options.book.trimMargins);
    // Like the other switches, it refuses a value; here the whole error text is compared, not only
    // its start.
    QCOMPARE(parseBatchOptions(command({ "--split-spreads=no", "a.djvu" })).error,
        QStringLiteral("--split-spreads takes no value"));
}

void BatchOptionsTest::typeScaleIsRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<double>("scale"); // 0: pages as scanned
    QTest::addColumn<QString>("error");
    // With neither --reflow nor --type-scale the scale is 0; --reflow alone gives 1.6.
    QTest::newRow("as scanned") << QStringList { "a.djvu" } << 0.0 << QString();
    QTest::newRow("reflow alone") << QStringList { "--reflow", "a.djvu" } << 1.6 << QString();
    QTest::newRow("scale given") << QStringList { "--type-scale", "2.5", "a.djvu" } << 2.5 << QString();
    // An explicit --type-scale wins over --reflow, even when --reflow comes after it.
    QTest::newRow("scale wins over reflow")
        << QStringList { "--type-scale=1.2", "--reflow", "a.djvu" } << 1.2 << QString();
    // Only a dot is taken as the decimal mark; the allowed range is 1 to 4 and the error quotes
    // the text as given.
    QTest::newRow("decimal comma") << QStringList { "--type-scale", "1,6", "a.djvu" } << 0.0
                                   << QStringLiteral("--type-scale needs a number from 1 to 4, not 1,6");
    QTest::newRow("too large") << QStringList { "--type-scale", "5", "a.djvu" } << 0.0
                               << QStringLiteral("--type-scale needs a number from 1 to 4, not 5");
    // The scale column is not checked in rows that expect an error.
    QTest::newRow("reflow takes no value")
        << QStringList { "--reflow=2", "a.djvu" } << 1.6 << QStringLiteral("--reflow takes no value");
}

void BatchOptionsTest::typeScaleIsRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(double, scale);
    QFETCH(QString, error);
    const BatchOptions options = parseBatchOptions(command(arguments));
    QCOMPARE(options.error, error);
    // The scale is compared only when parsing succeeded.
    if (error.isEmpty())
        QCOMPARE(options.book.typeScale, scale);
}

// --ocr alone reads in the document's language; a list is taken in ISO
// codes, Tesseract's names or English names and handed on as Tesseract's.
void BatchOptionsTest::ocrLanguagesAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("recognise");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("error");
    // Without --ocr nothing is recognised; --ocr alone leaves ocrLanguages empty, the case for the
    // document's own language.
    QTest::newRow("none") << QStringList { "a.djvu" } << false << QString() << QString();
    QTest::newRow("document's language") << QStringList { "--ocr", "a.djvu" } << true << QString() << QString();
    // Codes are mapped to three-letter names, joined with "+" in the order given.
    QTest::newRow("ISO 639-1") << QStringList { "--ocr=de,en", "a.djvu" } << true << "deu+eng" << QString();
    // Repeated names are dropped, and the first occurrence keeps its place.
    QTest::newRow("Tesseract's, repeated")
        << QStringList { "--ocr=deu+eng+deu", "a.djvu" } << true << "deu+eng" << QString();
    // Letter case and spaces after commas are ignored, and codes and English names may be mixed.
    QTest::newRow("ISO 639-2/B and names")
        << QStringList { "--ocr=GER, French,zh", "a.djvu" } << true << "deu+fra+chi_sim" << QString();
    // A name the table does not know but that is not refused is passed on as written.
    QTest::newRow("a pack the table lacks")
        << QStringList { "--ocr=script/Latin", "a.djvu" } << true << "script/Latin" << QString();
    // --ocr never takes the following argument as its list; only the "=" form does, so "de" here
    // is a document.
    QTest::newRow("the next argument stays a document")
        << QStringList { "--ocr", "de", "a.djvu" } << true << QString() << QString();
    // Even when the list is refused, recogniseText is set, because the recognise column is
    // compared in every row.
    QTest::newRow("empty language") << QStringList { "--ocr=de,,en", "a.djvu" } << true << QString()
                                    << "--ocr names an empty language: de,,en";
    // A name that climbs out with ".." is refused as unknown, while "script/Latin" above is passed
    // on.
    QTest::newRow("out of the pack folder") << QStringList { "--ocr=../../etc/x", "a.djvu" } << true << QString()
                                            << "--ocr names an unknown language: ../../etc/x";
    QTest::newRow("unknown") << QStringList { "--ocr=Klingon9", "a.djvu" } << true << QString()
                             << "--ocr names an unknown language: Klingon9";
}

void BatchOptionsTest::ocrLanguagesAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, recognise);
    QFETCH(QString, names);
    QFETCH(QString, error);
    const BatchOptions options = parseBatchOptions(command(arguments));
    QCOMPARE(options.error, error);
    QCOMPARE(options.book.recogniseText, recognise);
    // The language names are compared only when there is no error.
    if (error.isEmpty())
        QCOMPARE(options.book.ocrLanguages, names);
}

void BatchOptionsTest::usageNamesEveryOptionAndExitStatus()
{
    const QString usage = batchUsage();
    // The usage text must contain each of these strings, "130" included.
    for (const char *option : { "--out", "--format", "--device", "--trim", "--skip-existing", "--jobs", "--help",
             "--version", "130", "--split-spreads", "--list-devices", "--reflow", "--type-scale", "--ocr" })
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // Each common screen must appear as its key, one or more spaces, then its description.
    for (const ScreenChoice &choice : commonScreens()) {
        const QRegularExpression line(
            QRegularExpression::escape(choice.key) + QStringLiteral(" +") + QRegularExpression::escape(choice.text));
        QVERIFY2(usage.contains(line), qPrintable(choice.key));
    }
    // Internal to --jobs: not for users.
    QVERIFY(!usage.contains(QStringLiteral("--report-protocol")));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(BatchOptionsTest)
#include "test_batchoptions.moc"

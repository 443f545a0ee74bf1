#include "book/readbook.h"
#include "convert/readers.h"
#include "support/conversionfakes.h"
#include "support/djvufixtures.h"
#include "support/filecontents.h"
#include "support/requiredtools.h"
#include "support/spreadpages.h"
#include "support/treefixture.h"
#include "support/treeunprivileged.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace DjVuFixtures;

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

int pagesIn(const QString &book, BookFormat format = BookFormat::Mobi)
{
    const BookContents contents = readBook(book, format);
    return contents.readable ? int(contents.pages.size()) : -1;
}

// The progress lines a long item may add to a log now and then; the tests
// compare the lines that always come.
QStringList steadyLines(const QString &err)
{
    static const QRegularExpression progress(QStringLiteral(R"(^\[\d+/\d+\] (page |making |writing ))"));
    QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString &line) { return progress.match(line).hasMatch(); });
    return lines;
}

// The window's placeholder texts mean nothing on a terminal.
void verifyNoWindowTexts(const Outcome &outcome)
{
    for (const char *text : { "Progress Bar", "Please wait", "Processing:" })
        QVERIFY2(!(outcome.out + outcome.err).contains(QLatin1String(text)), text);
}

#ifndef Q_OS_WIN
// A file or folder whose name is the bytes given, valid UTF-8 or not.
bool makeRawFile(const QByteArray &path, const QByteArray &contents)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(descriptor) == 0 && written;
}
#endif

} // namespace

// quarvel-convert started as a script starts it, without a display.
class BatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void helpExplainsTheCommand();
    void versionIsShown();
    void listDevicesPrintsTheReaderTable();
    void spreadsAreSplitInEveryFormat_data();
    void spreadsAreSplitInEveryFormat();
    void commandLineFaultsConvertNothing_data();
    void commandLineFaultsConvertNothing();
    void inputsThatCannotBeConvertedAreReportedFirst_data();
    void inputsThatCannotBeConvertedAreReportedFirst();
    void progressCountsAndReasons();
    void damagedDocumentGivesTheBookItCan_data();
    void damagedDocumentGivesTheBookItCan();
    void indirectDocumentIsOneBook();
    void metadataReachesTheBookAsTheDocumentSaysIt_data();
    void metadataReachesTheBookAsTheDocumentSaysIt();
    void fileIsConvertedBesideItsSource();
    void bundledSamplesAreConverted();
    void jobsConvertEveryDocumentOnce();
    void skipExistingSkipsOnlyUpToDateBooks();
    void twoRunsAtOnceKeepTheirOwnBooks();
    void fourRunsAtOnceIntoOneFolderKeepEveryBook();
    void unreadableCornersOfALibraryAreNamed();
    void namesArePrintedOnOneLine();
    void closedOutputDoesNotEndTheRun();
    void killedParentTakesItsChildrenAlong();
    void terminationEndsTheToolAndCleansUp_data();
    void terminationEndsTheToolAndCleansUp();
    void signalToTheGroupStopsAtTheCurrentDocument_data();
    void signalToTheGroupStopsAtTheCurrentDocument();
    void verboseQuotesTheDecoder_data();
    void verboseQuotesTheDecoder();

private:
    Outcome convert(const QStringList &arguments);
    void prepare(QProcess &process, const QStringList &arguments);
    static Outcome outcomeOf(QProcess &process);
    QString path(const QString &relative) const { return m_root->filePath(relative); }

    QScopedPointer<QTemporaryDir> m_root;
    QString m_work;
    // Entries whose names are not valid UTF-8, which the temporary folder
    // cannot remove by its Unicode names; the latest first.
    QList<QByteArray> m_rawEntries;
};

void BatchTest::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    m_work = m_root->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(m_work));
    QVERIFY(QFile::setPermissions(m_work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void BatchTest::cleanup()
{
#ifndef Q_OS_WIN
    for (const QByteArray &entry : std::as_const(m_rawEntries)) {
        if (::unlink(entry.constData()) != 0)
            ::rmdir(entry.constData());
    }
#endif
    m_rawEntries.clear();
}

void BatchTest::prepare(QProcess &process, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TEMP"), m_work);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_root->path());
    process.setProgram(QStringLiteral(QUARVEL_APP_DIR "/quarvel-convert"));
    process.setArguments(arguments);
}

Outcome BatchTest::outcomeOf(QProcess &process)
{
    Outcome outcome;
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

Outcome BatchTest::convert(const QStringList &arguments)
{
    QProcess process;
    prepare(process, arguments);
    process.start();
    return outcomeOf(process);
}

void BatchTest::helpExplainsTheCommand()
{
    const Outcome outcome = convert({ QStringLiteral("--help") });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(outcome.out.startsWith(QStringLiteral("Usage: quarvel-convert [OPTION]... FILE-OR-FOLDER...")));
    for (const char *exitStatus : { "\n  0 ", "\n  1 ", "\n  2 ", "\n  130 " })
        QVERIFY2(outcome.out.contains(QLatin1String(exitStatus)), exitStatus);
}

void BatchTest::versionIsShown()
{
    const Outcome outcome = convert({ QStringLiteral("--version") });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(
        QRegularExpression(QStringLiteral(R"(^quarvel-convert \d+\.\d+(\.\d+)?\n$)")).match(outcome.out).hasMatch(),
        qPrintable(outcome.out));
    QCOMPARE(outcome.err, QString());
}

// One reader of the table a line, its id first, the same table the window's
// screen list shows; nothing else is needed, no document either.
void BatchTest::listDevicesPrintsTheReaderTable()
{
    const Outcome outcome = convert({ QStringLiteral("--list-devices") });
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.err, QString());
    const QStringList lines = outcome.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), eReaders().size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(lines.at(i).startsWith(eReaders().at(i).id + u' '), qPrintable(lines.at(i)));
        QVERIFY2(lines.at(i).contains(eReaders().at(i).model), qPrintable(lines.at(i)));
    }
}

void BatchTest::spreadsAreSplitInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("split");
    QTest::addColumn<int>("pages");
    QTest::newRow("MOBI") << "mobi" << true << 3;
    QTest::newRow("AZW3") << "azw3" << true << 3;
    QTest::newRow("EPUB") << "epub" << true << 3;
    QTest::newRow("AZW3 left whole") << "azw3" << false << 2;
}

// A book scanned open, its first picture two pages: the book that calibre
// makes from the TIFF holds both pages, and the run's page check wants them.
void BatchTest::spreadsAreSplitInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(bool, split);
    QFETCH(int, pages);
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    const QString out = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString source = ScanPages::makeScanDjVu(
        m_root->path(), { SpreadPages::spread(), SpreadPages::portraitPage() }, QStringLiteral("open"));
    QVERIFY(!source.isEmpty());
    QStringList arguments { QStringLiteral("--format"), format, QStringLiteral("--device"), QStringLiteral("kindle"),
        QStringLiteral("--out"), out, source };
    if (split)
        arguments.prepend(QStringLiteral("--split-spreads"));

    const Outcome outcome = convert(arguments);

    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.out + outcome.err));
    const BookFormat bookFormat = parseBookFormat(format).value();
    QCOMPARE(pagesIn(out + QStringLiteral("/open.") + format, bookFormat), pages);
}

void BatchTest::commandLineFaultsConvertNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("pointsToHelp");
    QTest::newRow("no documents") << QStringList() << "no documents given" << true;
    QTest::newRow("unknown option") << QStringList({ "--fast", "a.djvu" }) << "unknown option --fast" << true;
    QTest::newRow("--out without folder") << QStringList({ "a.djvu", "--out" }) << "--out needs a folder" << true;
    QTest::newRow("--out empty") << QStringList({ "--out", "", "a.djvu" }) << "--out needs a folder" << true;
    QTest::newRow("--out= empty") << QStringList({ "--out=", "a.djvu" }) << "--out needs a folder" << true;
    QTest::newRow("unknown format") << QStringList({ "--format", "pdf", "a.djvu" }) << "unknown format pdf" << true;
    QTest::newRow("unknown screen") << QStringList({ "--device", "5in", "a.djvu" }) << "unknown screen 5in" << true;
    QTest::newRow("no jobs") << QStringList({ "--jobs", "0", "a.djvu" }) << "--jobs needs a number from 1 to 64"
                             << true;
    QTest::newRow("output folder missing")
        << QStringList({ "--out", "missing", "a.djvu" }) << "the output folder" << false;
    QTest::newRow("empty folder given") << QStringList({ "." }) << "no DjVu documents found" << false;
}

// A fault in how the command was written gets one line that names it and a
// pointer to --help, never the whole help, which would bury that line; a
// well-formed command that names nothing to do gets its line alone.
void BatchTest::commandLineFaultsConvertNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QFETCH(bool, pointsToHelp);
    const Outcome outcome = convert(arguments);
    QCOMPARE(outcome.exitCode, 2);
    const QStringList lines = outcome.err.split(u'\n');
    QCOMPARE(lines.size(), pointsToHelp ? 3 : 2);
    QVERIFY2(lines.first().startsWith(QStringLiteral("quarvel-convert: ") + expected), qPrintable(outcome.err));
    if (pointsToHelp)
        QCOMPARE(lines.at(1), QStringLiteral("Try 'quarvel-convert --help'."));
    QCOMPARE(lines.last(), QString());
    QCOMPARE(outcome.out, QString());
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

void BatchTest::inputsThatCannotBeConvertedAreReportedFirst_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reported"); // the path shown, relative to the root
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing"
                                  << "missing.djvu"
                                  << "the document does not exist";
#ifndef Q_OS_WIN
    QTest::newRow("FIFO") << "fifo"
                          << "fifo.djvu"
                          << "it is not a regular file";
    QTest::newRow("device") << "device"
                            << "/dev/null"
                            << "it is not a regular file";
    QTest::newRow("unreadable file") << "unreadable"
                                     << "locked.djvu"
                                     << "the document cannot be read";
    QTest::newRow("name not UTF-8 in a folder")
        << "misnamed file" << QStringLiteral("shelf/caf\uFFFD.djvu") << "its name is not valid UTF-8";
    QTest::newRow("folder name not UTF-8") << "misnamed folder" << QStringLiteral("shelf/old\uFFFD/inner.djvu")
                                           << "the name of its folder is not valid UTF-8";
#endif
}

// Nothing here reaches a tool: each input is refused before the run, with
// its reason, and counts as failed.
void BatchTest::inputsThatCannotBeConvertedAreReportedFirst()
{
    QFETCH(QString, kind);
    QFETCH(QString, reported);
    QFETCH(QString, reason);
    QString argument = QDir::isAbsolutePath(reported) ? reported : path(reported);
#ifndef Q_OS_WIN
    const QByteArray shelf = QFile::encodeName(path(QStringLiteral("shelf")));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(argument).constData(), 0644), 0);
    } else if (kind == QLatin1String("unreadable")) {
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(writeFile(argument, "AT&TFORM"));
        QVERIFY(QFile::setPermissions(argument, QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("misnamed file")) {
        QCOMPARE(::mkdir(shelf.constData(), 0755), 0);
        m_rawEntries << shelf + "/caf\xe9.djvu" << shelf + "/caf\xe9.txt";
        QVERIFY(makeRawFile(shelf + "/caf\xe9.djvu", "AT&TFORM"));
        QVERIFY(makeRawFile(shelf + "/caf\xe9.txt", "not a document"));
        argument = path(QStringLiteral("shelf"));
    } else if (kind == QLatin1String("misnamed folder")) {
        QCOMPARE(::mkdir(shelf.constData(), 0755), 0);
        m_rawEntries << shelf + "/old\xff/inner.djvu" << shelf + "/old\xff";
        QCOMPARE(::mkdir(shelf + "/old\xff", 0755), 0);
        QVERIFY(makeRawFile(shelf + "/old\xff/inner.djvu", "AT&TFORM"));
        argument = path(QStringLiteral("shelf"));
    }
#endif
    const QString shown = QDir::isAbsolutePath(reported) ? reported : path(reported);

    const Outcome outcome = convert({ argument });

    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, QStringLiteral("%1: failed: %2\n").arg(shown, reason));
    QCOMPARE(outcome.out, QStringLiteral("Done.\n0 converted, 1 failed\nFailed:\n  %1: %2\n").arg(shown, reason));
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// One good document, one damaged and one missing: the missing one is named
// first, each document of the run gets its start and end line, the counts
// and reasons close the run, and none of the window's texts shows.
void BatchTest::progressCountsAndReasons()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    const QString shelf = path(QStringLiteral("shelf"));
    const QString out = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(shelf + QStringLiteral("/deeper")) && QDir().mkpath(out));
    QVERIFY(!makeMultiPageDjVu(
        shelf + QStringLiteral("/deeper"), { { PageKind::Bitonal }, { PageKind::Colour } }, QStringLiteral("two pages"))
                 .isEmpty());
    QVERIFY(writeFile(shelf + QStringLiteral("/broken.djvu"), "not a DjVu document at all"));
    QVERIFY(writeFile(shelf + QStringLiteral("/notes.txt"), "not a document"));

    const Outcome outcome = convert(
        { QStringLiteral("--out"), QStringLiteral("out"), QStringLiteral("missing.djvu"), QStringLiteral("shelf") });

    QCOMPARE(outcome.exitCode, 1);
    const QString missing = path(QStringLiteral("missing.djvu"));
    const QString broken = path(QStringLiteral("shelf/broken.djvu"));
    const QString book = path(QStringLiteral("out/two pages.mobi"));
    QCOMPARE(steadyLines(outcome.err),
        QStringList({ missing + QStringLiteral(": failed: the document does not exist"),
            QStringLiteral("[1/2] broken.djvu"), QStringLiteral("[1/2] failed: it is not a DjVu document"),
            QStringLiteral("[2/2] two pages.djvu"), QStringLiteral("[2/2] converted -> ") + book }));
    QCOMPARE(outcome.out,
        QStringLiteral("Done.\n1 converted, 2 failed\nFailed:\n  %1: the document does not exist\n"
                       "  %2: it is not a DjVu document\n")
            .arg(missing, broken));
    verifyNoWindowTexts(outcome);
    QCOMPARE(conversionTreeEntries(out), QStringList({ "two pages.mobi" }));
    QCOMPARE(pagesIn(book), 2);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

void BatchTest::damagedDocumentGivesTheBookItCan_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::newRow("one process") << "1";
    QTest::newRow("child processes") << "2";
}

// Two pages of five cannot be decoded: the book holds all five, the two as
// placeholders in their places (a nearly white page compresses to a
// fraction of a page of print), and the run reports the book apart from
// the whole ones and the failed ones, with exit code 1.
void BatchTest::damagedDocumentGivesTheBookItCan()
{
    QFETCH(QString, jobs);
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre\'s command-line tools are not installed");
    const QString shelf = path(QStringLiteral("shelf"));
    QVERIFY(QDir().mkpath(shelf));
    const QString damaged = makeDjVuWithBrokenPages(shelf, 5, { 2, 4 }, QStringLiteral("damaged"));
    QVERIFY(!damaged.isEmpty());
    // Beside it a whole document whose second page is blank, nothing but
    // its size: a page of the book like any other.
    QVERIFY(!makeMultiPageDjVu(shelf, { FixturePage {}, FixturePage { PageKind::Blank } }, QStringLiteral("whole"))
                 .isEmpty());

    const Outcome outcome = convert({ QStringLiteral("--jobs"), jobs, QStringLiteral("shelf") });

    QCOMPARE(outcome.exitCode, 1);
    const QString book = path(QStringLiteral("shelf/damaged.mobi"));
    const QString pages = QStringLiteral("pages 2 and 4 could not be read: page 2 is damaged; page 4 is damaged");
    QCOMPARE(outcome.out,
        QStringLiteral("Done.\n1 converted, 1 with damaged pages, 0 failed\nDamaged pages:\n  %1: %2\n")
            .arg(damaged, pages));
    const QString ended = QStringLiteral("] converted with damaged pages -> %1: %2").arg(book, pages);
    QVERIFY2(steadyLines(outcome.err).filter(ended).size() == 1, qPrintable(outcome.err));
    const BookContents contents = readBook(book, BookFormat::Mobi);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(contents.pages.size(), 5);
    for (const int placeholder : { 1, 3 }) {
        for (const int print : { 0, 2, 4 })
            QVERIFY(contents.pages[placeholder].bytes * 2 < contents.pages[print].bytes);
    }
    QVERIFY(contents.pages[1].digest != contents.pages[3].digest);
    QCOMPARE(pagesIn(path(QStringLiteral("shelf/whole.mobi"))), 2);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// A folder with a multi-file document (an index beside a file for each
// page) and a bundled one gives two books, the first named and titled after
// its folder, as its index is only "index"; documents named *.djv count too.
void BatchTest::indirectDocumentIsOneBook()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre\'s command-line tools are not installed");
    const QString shelf = path(QStringLiteral("shelf"));
    const QString out = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(shelf) && QDir().mkpath(out));
    QVERIFY(!makeIndirectDjVu(shelf, 3, QStringLiteral("Moby Dick")).isEmpty());
    QVERIFY(!makeBitonalDjVu(shelf + QStringLiteral("/Moby Dick"), 2, QStringLiteral("atlas")).isEmpty());
    QVERIFY(!makeBitonalDjVu(shelf, 1, QStringLiteral("short")).isEmpty());
    QVERIFY(QFile::rename(shelf + QStringLiteral("/short.djvu"), shelf + QStringLiteral("/short.djv")));

    const Outcome outcome = convert({ QStringLiteral("--out"), out, shelf });

    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QStringLiteral("Done.\n3 converted, 0 failed\n"));
    QCOMPARE(conversionTreeEntries(out), QStringList({ "Moby Dick.mobi", "atlas.mobi", "short.mobi" }));
    QVERIFY2(steadyLines(outcome.err)
                 .filter(QRegularExpression(QStringLiteral(R"(^\[\d/3\] Moby Dick/index\.djvu$)")))
                 .size()
            == 1,
        qPrintable(outcome.err));
    const BookContents indirect = readBook(out + QStringLiteral("/Moby Dick.mobi"), BookFormat::Mobi);
    QCOMPARE(indirect.pages.size(), 3);
    QCOMPARE(indirect.title, QStringLiteral("Moby Dick"));
    QCOMPARE(pagesIn(out + QStringLiteral("/atlas.mobi")), 2);

    // The EPUB, which DjVuConvert titles itself, is named by the same rule.
    const QString index = shelf + QStringLiteral("/Moby Dick/index.djvu");
    QCOMPARE(
        convert({ QStringLiteral("--format"), QStringLiteral("epub"), QStringLiteral("--out"), out, index }).exitCode,
        0);
    QCOMPARE(readBook(out + QStringLiteral("/Moby Dick.epub"), BookFormat::Epub).title, QStringLiteral("Moby Dick"));
}

void BatchTest::metadataReachesTheBookAsTheDocumentSaysIt_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QString>("expectedAuthor");

    QTest::newRow("no author, unknown language, MOBI") << "mobi"
                                                       << "plain"
                                                       << "Plain" << QString() << "Plain" << QString();
    QTest::newRow("no author, unknown language, AZW3") << "azw3"
                                                       << "plain"
                                                       << "Plain" << QString() << "Plain" << QString();
    QTest::newRow("texts XML cannot carry, MOBI")
        << "mobi" << QStringLiteral("odd\x01") << QStringLiteral("\x02\x03") << QStringLiteral("Mel\x01ville")
        << QStringLiteral("'odd\\x01'") << "Melville";
    // Past what one argument of a command line may hold.
    const QString longTitle = QString(40000, QChar(u'Ж')) + QStringLiteral("e\u0301");
    QTest::newRow("a title of 128 KiB, AZW3")
        << "azw3"
        << "long" << longTitle + longTitle << QStringLiteral("A") << longTitle.left(1000) << "A";
}

// What calibre is told and what it would make up: the book carries the
// document's title and author, cleaned and cut to 1,000 characters, no
// author record where the document names none (ebook-meta then shows its
// own "Unknown", as for any book without one) and "und" where the language
// is unknown (ebook-meta shows no language, where calibre would have
// written English).
void BatchTest::metadataReachesTheBookAsTheDocumentSaysIt()
{
    QFETCH(QString, format);
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, expectedTitle);
    QFETCH(QString, expectedAuthor);
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    const QString source = makeBitonalDjVu(m_root->path(), 1, fileName);
    QVERIFY(!source.isEmpty());
    QList<QPair<QString, QString>> metadata { { QStringLiteral("title"), title } };
    if (!author.isEmpty())
        metadata.append({ QStringLiteral("author"), author });
    QVERIFY(describeDjVu(source, QString(), metadata));

    const Outcome outcome = convert({ QStringLiteral("--format"), format, source });

    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.err));
    const QString book = path(fileName + u'.' + format);
    const BookContents contents = readBook(book, format == QLatin1String("mobi") ? BookFormat::Mobi : BookFormat::Azw3);
    QVERIFY2(contents.readable, qPrintable(contents.problem));
    QCOMPARE(contents.title, expectedTitle);
    QCOMPARE(contents.authors, expectedAuthor.isEmpty() ? QStringList() : QStringList { expectedAuthor });
    QProcess meta;
    meta.start(QStringLiteral("ebook-meta"), { book });
    QVERIFY(meta.waitForFinished(120000));
    QMap<QString, QString> fields;
    for (const QString &line : QString::fromUtf8(meta.readAllStandardOutput()).split(u'\n'))
        fields.insert(line.section(u':', 0, 0).trimmed(), line.section(u':', 1).trimmed());
    QCOMPARE(fields.value(QStringLiteral("Title")), expectedTitle);
    QCOMPARE(fields.value(QStringLiteral("Author(s)")).section(u'[', 0, 0).trimmed(),
        expectedAuthor.isEmpty() ? QStringLiteral("Unknown") : expectedAuthor);
    QVERIFY2(!fields.contains(QStringLiteral("Languages")), qPrintable(fields.value(QStringLiteral("Languages"))));
}

void BatchTest::fileIsConvertedBesideItsSource()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    const QString source = makeBitonalDjVu(m_root->path(), 1, QStringLiteral("leaf"));
    QVERIFY(!source.isEmpty());

    const Outcome outcome = convert({ QStringLiteral("leaf.djvu") });

    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QStringLiteral("Done.\n1 converted, 0 failed\n"));
    QCOMPARE(pagesIn(path(QStringLiteral("leaf.mobi"))), 1);
}

void BatchTest::bundledSamplesAreConverted()
{
    const QString out = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const int samples = int(QDir(QStringLiteral(QUARVEL_APP_DIR "/Samples")).entryList(QDir::Files).size());

    const Outcome outcome = convert({ QStringLiteral("--out"), out, QStringLiteral(QUARVEL_APP_DIR "/Samples") });

    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QStringLiteral("Done.\n%1 converted, 0 failed\n").arg(samples));
    const QStringList books = conversionTreeEntries(out);
    QCOMPARE(books.size(), samples);
    for (const QString &book : books)
        QVERIFY2(pagesIn(out + u'/' + book) > 0, qPrintable(book));
}

// Four documents, two of them with the same name: every book complete with
// its own pages, every document started and ended once, the two of one name
// kept apart as a single run keeps them.
void BatchTest::jobsConvertEveryDocumentOnce()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    for (const char *folder : { "x", "y", "out" })
        QVERIFY(QDir(m_root->path()).mkpath(QLatin1String(folder)));
    QVERIFY(!makeBitonalDjVu(m_root->path(), 1, QStringLiteral("one")).isEmpty());
    QVERIFY(!makeMultiPageDjVu(
        m_root->path(), { { PageKind::Bitonal }, { PageKind::Colour }, { PageKind::Bitonal } }, QStringLiteral("three"))
                 .isEmpty());
    QVERIFY(!makeBitonalDjVu(path(QStringLiteral("x")), 2, QStringLiteral("same")).isEmpty());
    QVERIFY(!makeBitonalDjVu(path(QStringLiteral("y")), 4, QStringLiteral("same")).isEmpty());

    const Outcome outcome = convert({ QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--out"),
        QStringLiteral("out"), QStringLiteral("x/same.djvu"), QStringLiteral("one.djvu"), QStringLiteral("y/same.djvu"),
        QStringLiteral("three.djvu"), QStringLiteral("one.djvu") });

    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QStringLiteral("Done.\n4 converted, 0 failed\n"));
    verifyNoWindowTexts(outcome);
    const QStringList lines = steadyLines(outcome.err);
    QCOMPARE(lines.size(), 8);
    for (int position = 1; position <= 4; ++position) {
        const QString prefix = QStringLiteral("[%1/4] ").arg(position);
        QCOMPARE(
            lines.filter(QRegularExpression(u'^' + QRegularExpression::escape(prefix) + QStringLiteral(".*\\.djvu$")))
                .size(),
            1);
        QCOMPARE(
            lines
                .filter(QRegularExpression(u'^' + QRegularExpression::escape(prefix + QStringLiteral("converted -> "))))
                .size(),
            1);
    }
    const QString out = path(QStringLiteral("out/"));
    QCOMPARE(conversionTreeEntries(out), QStringList({ "one.mobi", "same (2).mobi", "same.mobi", "three.mobi" }));
    QCOMPARE(pagesIn(out + QStringLiteral("one.mobi")), 1);
    QCOMPARE(pagesIn(out + QStringLiteral("three.mobi")), 3);
    QCOMPARE(pagesIn(out + QStringLiteral("same.mobi")), 2);
    QCOMPARE(pagesIn(out + QStringLiteral("same (2).mobi")), 4);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// A resumed run: the book newer than its document stays as it is, the one
// older than its document is made again, in the chosen format's name.
void BatchTest::skipExistingSkipsOnlyUpToDateBooks()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("out")));
    const QString fresh = makeBitonalDjVu(m_root->path(), 1, QStringLiteral("fresh"));
    const QString stale = makeBitonalDjVu(m_root->path(), 2, QStringLiteral("stale"));
    QVERIFY(!fresh.isEmpty() && !stale.isEmpty());
    const QString freshBook = path(QStringLiteral("out/fresh.epub"));
    const QString staleBook = path(QStringLiteral("out/stale.epub"));
    const QString mobiOfStale = path(QStringLiteral("out/stale.mobi"));
    const QDateTime now = QDateTime::currentDateTime();
    const auto touch = [](const QString &file, const QDateTime &time) {
        QFile handle(file);
        return handle.open(QIODevice::ReadWrite) && handle.setFileTime(time, QFileDevice::FileModificationTime);
    };
    QVERIFY(writeFile(freshBook, "kept as it is") && writeFile(staleBook, "made again") && writeFile(mobiOfStale, "m"));
    QVERIFY(touch(fresh, now.addSecs(-100)) && touch(freshBook, now.addSecs(-50)));
    QVERIFY(touch(stale, now.addSecs(-50)) && touch(staleBook, now.addSecs(-100)));
    // A newer book of another format says nothing about this one.
    QVERIFY(touch(mobiOfStale, now));

    const Outcome outcome = convert({ QStringLiteral("--skip-existing"), QStringLiteral("--format"),
        QStringLiteral("epub"), QStringLiteral("--out"), QStringLiteral("out"), QStringLiteral("fresh.djvu"),
        QStringLiteral("stale.djvu") });

    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QStringLiteral("Done.\n1 converted, 0 failed, 1 skipped\n"));
    QCOMPARE(steadyLines(outcome.err),
        QStringList({ QStringLiteral("%1: skipped, %2 is up to date").arg(fresh, freshBook),
            QStringLiteral("[1/1] stale.djvu"), QStringLiteral("[1/1] converted -> ") + staleBook }));
    QCOMPARE(readFile(freshBook), QByteArray("kept as it is"));
    QCOMPARE(pagesIn(staleBook, BookFormat::Epub), 2);
    QCOMPARE(readFile(mobiOfStale), QByteArray("m"));
}

// Two commands side by side, with the same work folder, each converting a
// document called book.djvu into its own folder: neither sees the other's
// files.
void BatchTest::twoRunsAtOnceKeepTheirOwnBooks()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    for (const char *folder : { "a", "b", "outA", "outB" })
        QVERIFY(QDir(m_root->path()).mkpath(QLatin1String(folder)));
    QVERIFY(!makeBitonalDjVu(path(QStringLiteral("a")), 2, QStringLiteral("book")).isEmpty());
    QVERIFY(!makeBitonalDjVu(path(QStringLiteral("b")), 3, QStringLiteral("book")).isEmpty());
    QProcess first;
    QProcess second;
    prepare(first, { QStringLiteral("--out"), QStringLiteral("outA"), QStringLiteral("a/book.djvu") });
    prepare(second, { QStringLiteral("--out"), QStringLiteral("outB"), QStringLiteral("b/book.djvu") });

    first.start();
    second.start();
    const Outcome firstOutcome = outcomeOf(first);
    const Outcome secondOutcome = outcomeOf(second);

    QCOMPARE(firstOutcome.exitCode, 0);
    QCOMPARE(secondOutcome.exitCode, 0);
    QCOMPARE(pagesIn(path(QStringLiteral("outA/book.mobi"))), 2);
    QCOMPARE(pagesIn(path(QStringLiteral("outB/book.mobi"))), 3);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

void BatchTest::terminationEndsTheToolAndCleansUp_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one process") << 1;
    QTest::newRow("child processes") << 2;
}

// A stop ends the tools (of every child), removes every run folder, leaves
// no book and says "Stopped." with what was left undone.
void BatchTest::terminationEndsTheToolAndCleansUp()
{
    QFETCH(int, jobs);
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    const QString first = makeBitonalDjVu(m_root->path(), 4, QStringLiteral("long"));
    const QString second = makeBitonalDjVu(m_root->path(), 4, QStringLiteral("longer"));
    const QString third = makeBitonalDjVu(m_root->path(), 4, QStringLiteral("longest"));
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());
    QProcess process;
    prepare(process, { QStringLiteral("--jobs"), QString::number(jobs), first, second, third });
    process.start();
    QVERIFY(process.waitForStarted());
    QByteArray progress;
    QTRY_VERIFY_WITH_TIMEOUT((progress += process.readAllStandardError()).contains("[1/3] long"), 60000);

    process.terminate();

    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^Stopped\\.\n[0-2] converted, 0 failed(, [1-2] stopped)?(, [1-2] not started)?\n$"))
                 .match(out)
                 .hasMatch(),
        qPrintable(out));
    // Only the books said to be converted exist; a stopped one never does.
    const int converted = out.section(u'\n', 1, 1).section(u' ', 0, 0).toInt();
    QCOMPARE(QDir(m_root->path()).entryList({ QStringLiteral("*.mobi") }, QDir::Files).size(), converted);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// The recipe of GNU parallel with --out over a library whose folders reuse
// names: four commands at once, each with another book.djvu, into one
// folder. Every book stays, and each command names the one it wrote.
void BatchTest::fourRunsAtOnceIntoOneFolderKeepEveryBook()
{
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre\'s command-line tools are not installed");
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("out")));
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int pages = 1; pages <= 4; ++pages) {
        const QString shelf = path(QStringLiteral("shelf%1").arg(pages));
        QVERIFY(QDir().mkpath(shelf));
        QVERIFY(!makeBitonalDjVu(shelf, pages, QStringLiteral("book")).isEmpty());
        runs.push_back(std::make_unique<QProcess>());
        prepare(*runs.back(), { QStringLiteral("--out"), QStringLiteral("out"), shelf + QStringLiteral("/book.djvu") });
    }

    for (const std::unique_ptr<QProcess> &run : runs)
        run->start();
    QStringList written;
    for (int pages = 1; pages <= 4; ++pages) {
        const Outcome outcome = outcomeOf(*runs.at(pages - 1));
        QCOMPARE(outcome.exitCode, 0);
        const QStringList lines = steadyLines(outcome.err).filter(QStringLiteral("[1/1] converted -> "));
        QCOMPARE(lines.size(), 1);
        const QString book = lines.first().section(QStringLiteral(" -> "), 1);
        QCOMPARE(pagesIn(book), pages);
        written << QFileInfo(book).fileName();
    }
    written.sort();
    QCOMPARE(written, QStringList({ "book (2).mobi", "book (3).mobi", "book (4).mobi", "book.mobi" }));
    QCOMPARE(conversionTreeEntries(path(QStringLiteral("out"))), written);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

// A library with a document that cannot be read and a folder that cannot
// be opened, converted by a user to whom the permission bits apply: both
// are named with their reasons and the command fails, the rest converts.
void BatchTest::unreadableCornersOfALibraryAreNamed()
{
#ifdef Q_OS_WIN
    QSKIP("permission bits are POSIX only");
#else
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre\'s command-line tools are not installed");
    const QString reachable = TreeUnprivileged::reachableFolder();
    if (reachable.isEmpty())
        QSKIP("no temporary folder here lets an unprivileged user in");
    TreeFixture tree(reachable);
    tree.addFolder(QStringLiteral("library/locked"));
    QVERIFY(!makeBitonalDjVu(tree.path(QStringLiteral("library")), 1, QStringLiteral("good")).isEmpty());
    QVERIFY(!makeBitonalDjVu(tree.path(QStringLiteral("library")), 1, QStringLiteral("unreadable")).isEmpty());
    QVERIFY(!makeBitonalDjVu(tree.path(QStringLiteral("library/locked")), 1, QStringLiteral("hidden")).isEmpty());
    tree.addFolder(QStringLiteral("work"));
    tree.addFolder(QStringLiteral("home"));
    tree.setMode(QStringLiteral("library/unreadable.djvu"), 0200);
    tree.setMode(QStringLiteral("library/locked"), 0000);
    tree.setMode(QStringLiteral("library"), 0777);
    tree.openToOthers();
    QProcess process;
    prepare(process, { tree.path(QStringLiteral("library")) });
    QProcessEnvironment environment = process.processEnvironment();
    environment.insert(QStringLiteral("TEMP"), tree.path(QStringLiteral("work")));
    environment.insert(QStringLiteral("HOME"), tree.path(QStringLiteral("home")));
    process.setProcessEnvironment(environment);
    if (geteuid() == 0) {
        // Root reads everything; the command runs as nobody instead.
        constexpr uid_t Nobody = 65534;
        for (const char *own : { "work", "home" })
            QCOMPARE(::chown(QFile::encodeName(tree.path(QLatin1String(own))).constData(), Nobody, Nobody), 0);
        QCOMPARE(::chmod(QFile::encodeName(tree.path(QStringLiteral("work"))).constData(), 0700), 0);
        process.setChildProcessModifier([] {
            if (setresgid(Nobody, Nobody, Nobody) != 0 || setresuid(Nobody, Nobody, Nobody) != 0)
                _exit(99);
        });
    }

    process.start();
    const Outcome outcome = outcomeOf(process);

    QCOMPARE(outcome.exitCode, 1);
    const QString unreadable = tree.path(QStringLiteral("library/unreadable.djvu"));
    const QString locked = tree.path(QStringLiteral("library/locked"));
    QVERIFY2(outcome.err.startsWith(QStringLiteral("%1: failed: the document cannot be read\n"
                                                   "%2: failed: the folder cannot be opened\n")
                                        .arg(unreadable, locked)),
        qPrintable(outcome.err));
    QCOMPARE(outcome.out,
        QStringLiteral("Done.\n1 converted, 2 failed\nFailed:\n  %1: the document cannot be read\n"
                       "  %2: the folder cannot be opened\n")
            .arg(unreadable, locked));
    QCOMPARE(pagesIn(tree.path(QStringLiteral("library/good.mobi"))), 1);
#endif
}

// A name with a line break cannot pass for lines of its own: it is printed
// quoted, with the break escaped, and the counts stay one line.
void BatchTest::namesArePrintedOnOneLine()
{
    const QString name = path(QStringLiteral("two\nlines.djvu"));
    const QString shown = u'\'' + path(QStringLiteral("two\\nlines.djvu")) + u'\'';

    const Outcome outcome = convert({ name });

    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.err, shown + QStringLiteral(": failed: the document does not exist\n"));
    QCOMPARE(outcome.out,
        QStringLiteral("Done.\n0 converted, 1 failed\nFailed:\n  %1: the document does not exist\n").arg(shown));
}

// "quarvel-convert a b c | head -1": the reader goes away after one line,
// the run converts every document all the same and its exit status tells.
void BatchTest::closedOutputDoesNotEndTheRun()
{
#ifdef Q_OS_WIN
    QSKIP("SIGPIPE is POSIX only");
#else
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre\'s command-line tools are not installed");
    QStringList documents;
    for (const char *name : { "a", "b", "c" }) {
        documents << makeBitonalDjVu(m_root->path(), 1, QLatin1String(name));
        QVERIFY(!documents.last().isEmpty());
    }
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    QProcess process;
    prepare(process, documents);
    const int writeEnd = pipeEnds[1];
    process.setChildProcessModifier([writeEnd] {
        ::dup2(writeEnd, STDOUT_FILENO);
        ::dup2(writeEnd, STDERR_FILENO);
    });

    process.start();
    const bool finished = process.waitForFinished(600000);
    ::close(writeEnd);

    QVERIFY(finished);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    for (const char *book : { "a.mobi", "b.mobi", "c.mobi" })
        QCOMPARE(pagesIn(path(QLatin1String(book))), 1);
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
#endif
}

// The parent of --jobs killed outright, without a chance to stop anything:
// its children end their tools and remove their run folders by themselves.
void BatchTest::killedParentTakesItsChildrenAlong()
{
#ifdef Q_OS_WIN
    QSKIP("SIGKILL is POSIX only");
#else
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre\'s command-line tools are not installed");
    const QString first = makeBitonalDjVu(m_root->path(), 6, QStringLiteral("first"));
    const QString second = makeBitonalDjVu(m_root->path(), 6, QStringLiteral("second"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QProcess process;
    prepare(process, { QStringLiteral("--jobs"), QStringLiteral("2"), first, second });
    process.start();
    QVERIFY(process.waitForStarted());
    QByteArray progress;
    QTRY_VERIFY_WITH_TIMEOUT((progress += process.readAllStandardError()).contains("[1/2] "), 60000);

    QCOMPARE(::kill(pid_t(process.processId()), SIGKILL), 0);

    QVERIFY(process.waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT(conversionTreeEntries(m_work), QStringList(), 30000);
#endif
}

void BatchTest::signalToTheGroupStopsAtTheCurrentDocument_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("jobs");
#ifndef Q_OS_WIN
    QTest::newRow("SIGINT, one process") << int(SIGINT) << 1;
    QTest::newRow("SIGTERM, one process") << int(SIGTERM) << 1;
    QTest::newRow("SIGINT, child processes") << int(SIGINT) << 2;
    QTest::newRow("SIGTERM, child processes") << int(SIGTERM) << 2;
#endif
}

// Ctrl-C at a terminal signals the whole process group: the program, its
// children and their tools at once. The documents under way are stopped,
// not failed (their tools dying of the same signal is the stop), nothing
// new starts, and the exit status is 130.
void BatchTest::signalToTheGroupStopsAtTheCurrentDocument()
{
#ifdef Q_OS_WIN
    QSKIP("process groups are POSIX only");
#else
    QFETCH(int, signal);
    QFETCH(int, jobs);
    QUARVEL_SKIP_WITHOUT_TOOL(djvuToolsAvailable(), "DjVuLibre's command-line tools are not installed");
    QStringList documents;
    for (const char *name : { "first", "second", "third" }) {
        documents << makeBitonalDjVu(m_root->path(), 4, QLatin1String(name));
        QVERIFY(!documents.last().isEmpty());
    }
    QProcess process;
    prepare(process, QStringList { QStringLiteral("--jobs"), QString::number(jobs) } + documents);
    // A process group of its own, as a shell gives each command line.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    QVERIFY(process.waitForStarted());
    // Every document that can be under way is.
    QByteArray progress;
    QTRY_VERIFY_WITH_TIMEOUT(
        (progress += process.readAllStandardError()).contains("[1/3] ") && (jobs == 1 || progress.contains("[2/3] ")),
        60000);

    QCOMPARE(::kill(-pid_t(process.processId()), signal), 0);

    QVERIFY(process.waitForFinished(60000));
    progress += process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()),
        jobs == 1 ? QStringLiteral("Stopped.\n0 converted, 0 failed, 1 stopped, 2 not started\n")
                  : QStringLiteral("Stopped.\n0 converted, 0 failed, 2 stopped, 1 not started\n"));
    QVERIFY2(!progress.contains("[3/3] ") && (jobs > 1 || !progress.contains("[2/3] ")), progress.constData());
    QVERIFY2(!progress.contains("failed") && !progress.contains("signal"), progress.constData());
    QCOMPARE(QDir(m_root->path()).entryList({ QStringLiteral("*.mobi") }, QDir::Files), QStringList());
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
#endif
}

void BatchTest::verboseQuotesTheDecoder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("quoted");
    QTest::newRow("plain") << QStringList {} << false;
    QTest::newRow("--verbose") << QStringList { QStringLiteral("--verbose") } << true;
    QTest::newRow("--verbose, child processes")
        << QStringList { QStringLiteral("--verbose"), QStringLiteral("--jobs"), QStringLiteral("2") } << true;
}

// A failure's reason is plain words; the decoder's own follow it only for
// a user who asked for detail.
void BatchTest::verboseQuotesTheDecoder()
{
    QFETCH(QStringList, options);
    QFETCH(bool, quoted);
    const QString broken = path(QStringLiteral("broken.djvu"));
    QVERIFY(writeFile(broken, "AT&TFORM this is no document"));
    const QString plain = QStringLiteral("not a readable DjVu document: the file is damaged from byte 12");

    const Outcome outcome = convert(options << broken);

    QCOMPARE(outcome.exitCode, 1);
    const QString failed = outcome.out.section(QStringLiteral("Failed:\n  "), 1);
    if (quoted)
        QVERIFY2(
            failed.startsWith(broken + QStringLiteral(": ") + plain + QStringLiteral(" (")) && failed.endsWith(")\n"),
            qPrintable(outcome.out));
    else
        QCOMPARE(failed, broken + QStringLiteral(": ") + plain + u'\n');
}

QTEST_GUILESS_MAIN(BatchTest)
#include "test_batch.moc"

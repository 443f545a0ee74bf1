/*
 * Drives ConversionRun end to end against FakeConversionHost and the tools of FakeToolSource, then
 * checks the host's dialogs, progress bar, pointer and item reports, and the output and work
 * folders, after each run(). init gives every test fresh temporary work, input and output folders,
 * points TEMP at the work folder and CONV_FAKE_LOG at a log in the input folder, and builds the
 * run with fakeBookCheck and fakeFinishBook; tests that watch the book check or the finishing step
 * rebuild m_run with lambdas that record and then delegate. source() writes a DjVu-headed input
 * and appends it to the host's list, and logLines() reads back the tab-separated command lines the
 * tools logged. Special words in an input's contents (FAIL-, SLOW, HANG, SPIN and others) steer
 * how the tools behave for that item. doneMessage checks RunOutcome's message on its own, without
 * a run.
 */
#include "base/settings.h"
#include "convert/conversionrun.h"
#include "convert/runfolder.h"
#include "convert/runoutcome.h"
#include "support/conversionfakes.h"
#include "support/filecontents.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

// Expected for all three ways the destination text can be unusable: empty, naming a missing
// folder, or naming a file.
const QString FolderMissing = QStringLiteral("Folder does not exist. Please select another folder.");
// Every DjVu document starts so; the run refuses files that do not.
const QByteArray DjVu = QByteArrayLiteral("AT&TFORM");

} // namespace

class TestConversionRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedInputsDeployNothing_data();
    void refusedInputsDeployNothing();
    void convertsEveryItemAndCleansUp();
    void anIndexIsNamedAfterItsFolder();
    void toolsGetTheirCommandLines();
    void bookPagesAreCheckedByTheWrittenCount_data();
    void bookPagesAreCheckedByTheWrittenCount();
    void aBookKeepingCalibresPicturesSaysSo();
    void failedItemsAreNamedAndKeepOldResults();
    void sameOutputTwiceGetsANumber();
    void secondPressDuringARunDoesNothing();
    void itemsWithoutDestinationOrPositionAreSkipped();
    void cancelEndsTheToolAndCleansUp();
    void stopSaysSoAndKeepsEarlierResults();
    void noSafeWorkFolderRunsNothing();
    void workFolderKeepsWhatIsNotThisRuns();
    void foreignConverterDoesNotStallTheRun();
    void failuresCarryTheirReason_data();
    void failuresCarryTheirReason();
    void linkAtTheOutputIsReplacedNotFollowed();
    void bookGoesWhereItsRunFoundTheFolder_data();
    void bookGoesWhereItsRunFoundTheFolder();
    void hangingToolIsEndedQuietWorkIsNot_data();
    void hangingToolIsEndedQuietWorkIsNot();
    void busyToolIsEndedAtTheProgressLimit_data();
    void busyToolIsEndedAtTheProgressLimit();
    void doneMessage_data();
    void doneMessage();

private:
    // The DjVu signature is always prepended, so an input made here passes the run's header check
    // unless a test writes the file itself; paths go onto the host's list in call order, which is
    // the order the run handles items.
    QString source(const QString &name, const QByteArray &contents = "pages");
    QStringList logLines() const;

    // Created once for the whole test object, unlike the members below, which init replaces for
    // every test function.
    FakeToolSource m_tools;
    std::unique_ptr<QTemporaryDir> m_work, m_in, m_out;
    std::unique_ptr<FakeConversionHost> m_host;
    // Declared after m_host, so it is destroyed first; the run is built on a reference to *m_host.
    std::unique_ptr<ConversionRun> m_run;
};

void TestConversionRun::init()
{
    QVERIFY(m_tools.isValid());
    m_work = std::make_unique<QTemporaryDir>();
    m_in = std::make_unique<QTemporaryDir>();
    m_out = std::make_unique<QTemporaryDir>();
    // TEMP decides where the run makes its own folder, so conversionTreeEntries(m_work) can show
    // that every run folder was removed.
    qputenv("TEMP", QFile::encodeName(m_work->path()));
    // The tool log lives in the input folder; in the work folder it would count as a leftover in
    // the empty-work-folder checks.
    qputenv("CONV_FAKE_LOG", QFile::encodeName(m_in->path() + QStringLiteral("/tools.log")));
    m_host = std::make_unique<FakeConversionHost>();
    // The trailing slash shows up verbatim in the closing messages, for example "converted into
    // <out>/".
    m_host->folderText = m_out->path() + u'/';
    m_run = std::make_unique<ConversionRun>(*m_host, m_tools, fakeBookCheck, fakeFinishBook);
}

void TestConversionRun::cleanup()
{
    // Runs after every test function: a run that is still converting here means run() returned too
    // early.
    QVERIFY(!m_run->isConverting());
}

QString TestConversionRun::source(const QString &name, const QByteArray &contents)
{
    const QString path = m_in->path() + u'/' + name;
    // Creates intermediate folders for names such as "sub/three.djv".
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path, DjVu + contents);
    m_host->list.items << path;
    return path;
}

QStringList TestConversionRun::logLines() const
{
    return QString::fromUtf8(readFile(m_in->path() + QStringLiteral("/tools.log"))).split(u'\n', Qt::SkipEmptyParts);
}

void TestConversionRun::refusedInputsDeployNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty list") << "empty"
                                << "No files added.";
    QTest::newRow("empty folder text") << "text-empty" << FolderMissing;
    QTest::newRow("missing folder") << "text-missing" << FolderMissing;
    QTest::newRow("folder text names a file") << "text-file" << FolderMissing;
}

void TestConversionRun::refusedInputsDeployNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    // Every row but "empty" adds an item, so for those rows the refusal can only come from the
    // folder text.
    if (setup != QLatin1String("empty"))
        source(QStringLiteral("a.djvu"));
    if (setup == QLatin1String("text-empty"))
        m_host->folderText.clear();
    else if (setup == QLatin1String("text-missing"))
        m_host->folderText = m_out->path() + QStringLiteral("/missing/");
    else if (setup == QLatin1String("text-file"))
        m_host->folderText = m_in->path() + QStringLiteral("/a.djvu");

    m_run->run();

    QCOMPARE(m_host->dialogsState.messages, QStringList({ message }));
    // A refused run must leave the work folder empty, never change the pointer and never touch the
    // bar.
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
    QVERIFY(m_host->windowPointerState.history.isEmpty());
    QVERIFY(m_host->bar.values.isEmpty() && m_host->bar.texts.isEmpty());
}

void TestConversionRun::convertsEveryItemAndCleansUp()
{
    // Covers a dot inside the stem, the .djv extension, a subfolder and no extension at all; each
    // book is named stem + ".mobi" ("Vol.1.mobi", "four.mobi").
    for (const char *name : { "one.djvu", "Vol.1.djvu", "sub/three.djv", "four" })
        source(QString::fromLatin1(name), name);

    m_run->run();

    QCOMPARE(m_host->dialogsState.messages, QStringList({ "Done.\n\n4 files converted into " + m_out->path() + "/" }));
    QCOMPARE(m_host->dialogsState.errorReports, QStringList());
    QCOMPARE(
        conversionTreeEntries(m_out->path()), QStringList({ "Vol.1.mobi", "four.mobi", "one.mobi", "three.mobi" }));
    // Each tool stacks its mark on what it was given, so the book reads ebook-convert's,
    // tiff2pdf's and DjVuConvert's marks over the input bytes, which proves all three steps ran in
    // order.
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/three.mobi")), "MOBI\nPDF\nTIFF\n" + DjVu + "sub/three.djv");
    // The run's own folder goes with everything in it.
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
    // Four items move the bar 100/4 = 25 each, up to 100, and the bar is reset to 0 at the end.
    QCOMPARE(m_host->bar.values, QList<int>({ 25, 50, 75, 100, 0 }));
    QCOMPARE(m_host->bar.texts.first(), QStringLiteral("Please wait patiently.. Processing: one.djvu"));
    QVERIFY(m_host->bar.texts.contains(QStringLiteral("Please wait patiently.. Processing: three.djv")));
    QCOMPARE(m_host->bar.text(), QStringLiteral("Progress Bar"));
    QCOMPARE(m_host->windowPointerState.history.first(), Pointer::Hourglass);
    QCOMPARE(m_host->windowPointerState.pointer(), Pointer::Default);
    QCOMPARE(m_run->outcome().convertedCount(), 4);

    // With option2 the books go beside their sources, so the folder text is never checked and
    // nonsense there must not refuse the run.
    m_host->option1 = false;
    m_host->option2 = true;
    m_host->folderText = QStringLiteral("not checked with Option2");
    m_run->run();
    QVERIFY(QFileInfo::exists(m_in->path() + QStringLiteral("/sub/three.mobi")));
    QVERIFY(QFileInfo::exists(m_in->path() + QStringLiteral("/Vol.1.mobi")));
    // Beside their sources the books went to several folders.
    QCOMPARE(m_host->dialogsState.messages.last(), QStringLiteral("Done.\n\n4 files converted."));
}

// Split two-page scans give the book more pages than the document has, and
// reflowed pages hold more or less than a page each: the book must hold as
// many pages as the image converter wrote, in every format. Split, one less
// is still a page lost; reflowed, a page of the document that is on no page
// of the book is, and without a chosen screen the pages get a 6-inch one.
void TestConversionRun::bookPagesAreCheckedByTheWrittenCount_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<double>("typeScale");
    QTest::addColumn<QByteArray>("faultMarker"); // makes the second document's book lose a page
    QTest::addColumn<QList<int>>("expected"); // the page counts the book check is asked for
    QTest::addColumn<QString>("argumentsEnd");
    QTest::addColumn<QString>("lostReason");
    // Split row: two documents, each run once as EPUB and once as MOBI, give four book checks,
    // each expecting the 2 pages a split document yields.
    QTest::newRow("split") << true << 0.0 << QByteArray("SHORT-BOOK") << QList<int>({ 2, 2, 2, 2 })
                           << QStringLiteral("\t/split") << QStringLiteral("the book lost pages (it has 1 of 2)");
    QTest::newRow("reflowed") << false << 1.6 << QByteArray("LOST-PAGE") << QList<int>({ 1, 1 })
                              << QStringLiteral("\t/fit=1072x1448\t/reflow=1.6")
                              << QStringLiteral(
                                     "the book lost pages (page 2 of the document is on no page of the book)");
}

void TestConversionRun::bookPagesAreCheckedByTheWrittenCount()
{
    QFETCH(bool, split);
    QFETCH(double, typeScale);
    QFETCH(QByteArray, faultMarker);
    QFETCH(QList<int>, expected);
    QFETCH(QString, argumentsEnd);
    QFETCH(QString, lostReason);

    // A typeScale of 0.0 gives no /reflow argument (see the split row's argumentsEnd), while 1.6
    // is passed on as /reflow=1.6.
    m_host->options.splitSpreads = split;
    m_host->options.typeScale = typeScale;
    QList<int> checked;
    // Rebuilt so the expected page count of every book check is recorded before it is passed on to
    // fakeBookCheck.
    m_run = std::make_unique<ConversionRun>(
        *m_host, m_tools,
        [&](const QString &book, BookFormat format, int expectedPages) {
            checked << expectedPages;
            return fakeBookCheck(book, format, expectedPages);
        },
        fakeFinishBook);
    source(QStringLiteral("whole.djvu"));
    // faultMarker in the second document's contents is what makes its book lose a page.
    source(QStringLiteral("lost.djvu"), faultMarker);
    // The same two items run twice, EPUB first, so reports 0 and 1 are the EPUB run and 2 and 3
    // the MOBI run; 1 and 3 are lost.djvu.
    m_host->options.format = BookFormat::Epub;
    m_run->run();
    m_host->options.format = BookFormat::Mobi;
    m_run->run();

    QCOMPARE(checked, expected);
    // Only image-converter starts are counted: two items in each of two runs make four.
    const QStringList starts = logLines().filter(QStringLiteral("DjVuConvert.exe"));
    QCOMPARE(starts.size(), 4);
    for (const QString &line : starts)
        QVERIFY2(line.endsWith(argumentsEnd), qPrintable(line));
    QCOMPARE(m_host->reports.size(), 4);
    for (const int failed : { 1, 3 }) {
        QCOMPARE(m_host->reports.at(failed).state, ItemReport::State::Failed);
        QCOMPARE(m_host->reports.at(failed).reason, lostReason);
    }
    QCOMPARE(m_host->reports.at(0).state, ItemReport::State::Converted);
    QCOMPARE(m_host->reports.at(2).state, ItemReport::State::Converted);
}

// The pictures made for the book go into calibre's book, one a page in
// reading order; a book that has to keep calibre's own is converted all the
// same, and its report says why.
void TestConversionRun::aBookKeepingCalibresPicturesSaysSo()
{
    QList<QList<QByteArray>> handed;
    // Records the picture list handed to the finishing step for every book.
    m_run = std::make_unique<ConversionRun>(*m_host, m_tools, fakeBookCheck,
        [&](const QString &book, BookFormat format, const CalibreBookChanges &changes) {
            handed << changes.pictures;
            return fakeFinishBook(book, format, changes);
        });
    source(QStringLiteral("own.djvu"));
    // CALIBRE-PICTURES makes this book keep calibre's own pictures; its report must say so in the
    // note while still counting as converted.
    source(QStringLiteral("kept.djvu"), "CALIBRE-PICTURES");
    m_run->run();
    // The second run has split spreads and only own.djvu (removeLast drops kept.djvu), so the
    // third handed list has two pictures.
    m_host->options.splitSpreads = true;
    m_host->list.items.removeLast();
    m_run->run();

    const QList<QByteArray> onePage { "PICTURE 1\n" };
    QCOMPARE(handed, QList<QList<QByteArray>>({ onePage, onePage, { "PICTURE 1\n", "PICTURE 2\n" } }));
    QCOMPARE(m_host->reports.size(), 3);
    for (const ItemReport &report : std::as_const(m_host->reports))
        QCOMPARE(report.state, ItemReport::State::Converted);
    QCOMPARE(m_host->reports.at(0).note, QString());
    QCOMPARE(m_host->reports.at(1).note,
        QStringLiteral(
            "the book keeps some of what calibre made: page 1 is 600x800 pixels in the book, 300x400 as encoded"));
    QCOMPARE(m_host->reports.at(2).note, QString());
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
}

void TestConversionRun::toolsGetTheirCommandLines()
{
    // A name with a quote, double quotes, $(x) and a word starting with a dash: the log shows it
    // reached the tools as one argument, unchanged.
    const QString src = source(QStringLiteral("it's \"odd\" $(x) -v.djvu"));
    m_run->run();

    const QString base = QStringLiteral("it's \"odd\" $(x) -v");
    const QStringList log = logLines();
    // One line for each of the three tools: DjVuConvert, tiff2pdf and ebook-convert.
    QCOMPARE(log.size(), 3);
    // Every intermediate and the new book live in the run's own folder under
    // short names; nothing is written into the destination by a tool.
    const QString prefix = QStringLiteral("DjVuConvert.exe\t") + src + QStringLiteral("\t/silent\t/convert=");
    QVERIFY(log.at(0).startsWith(prefix));
    // The text after the prefix, up to the next tab, is the /convert target "<run>/1.tif"; its
    // parent is the run's own folder.
    const QString run = QFileInfo(log.at(0).mid(prefix.size()).section(u'\t', 0, 0)).path();
    QCOMPARE(QFileInfo(run).path(), m_work->path());
    QVERIFY(QFileInfo(run).fileName().startsWith(QStringLiteral("quarvel-run-")));
    QCOMPARE(log.at(0),
        prefix + run + "/1.tif\t/info=" + run + "/1.info\t/cover=" + run + "/1.jpg\t/pictures=" + run
            + "/1.pages\t/title=" + base + "\t/gif");
    QCOMPARE(log.at(1), QStringList({ "tiff2pdf.exe", "-z", run + "/1.tif", "-o", run + "/1.pdf" }).join(u'\t'));
    QCOMPARE(
        log.at(2), QStringList({ "ebook-convert.exe", run + "/1.pdf", run + "/1.mobi", "--title", base }).join(u'\t'));
    QVERIFY(QFileInfo::exists(m_out->path() + u'/' + base + QStringLiteral(".mobi")));

    // The language the image converter found goes to calibre.
    QVERIFY(writeFile(src, DjVu + "LANGUAGE=ru pages"));
    m_run->run();
    // Six lines in all: three from each run.
    QCOMPARE(logLines().size(), 6);
    QVERIFY(logLines().at(5).startsWith(QStringLiteral("ebook-convert.exe\t")));
    QVERIFY(logLines().at(5).endsWith(QStringList({ "--title", base, "--language", "ru" }).join(u'\t')));

    // An EPUB is written by the image converter alone, straight into the
    // run folder, and checked as an EPUB.
    m_host->options.format = BookFormat::Epub;
    QList<BookFormat> checked;
    // Rebuilt with a book check that records each format and reports success.
    m_run = std::make_unique<ConversionRun>(*m_host, m_tools, [&](const QString &, BookFormat format, int) {
        checked << format;
        return Result<>();
    });
    m_run->run();
    // Skips the six earlier lines; only the image converter runs for an EPUB.
    const QStringList epubLog = logLines().mid(6);
    QCOMPARE(epubLog.size(), 1);
    // Field 3 of the tab-separated line is the "/epub=..." argument; stripping that prefix leaves
    // the book's path, and its parent is the run folder.
    const QString epubRun = QFileInfo(epubLog.at(0).section(u'\t', 3, 3).mid(QStringLiteral("/epub=").size())).path();
    QCOMPARE(epubLog.at(0),
        QStringList({ "DjVuConvert.exe", src, "/silent", "/epub=" + epubRun + "/1.epub", "/title=" + base })
            .join(u'\t'));
    QCOMPARE(checked, QList<BookFormat>({ BookFormat::Epub }));
    QCOMPARE(readFile(m_out->path() + u'/' + base + QStringLiteral(".epub")), "EPUB\n" + DjVu + "LANGUAGE=ru pages");

    // So is an AZW3, the Kindle's fixed-layout book with the text layer.
    m_host->options.format = BookFormat::Azw3;
    m_run->run();
    // Skips the seven lines of the earlier runs.
    const QStringList azw3Log = logLines().mid(7);
    QCOMPARE(azw3Log.size(), 1);
    const QString azw3Run = QFileInfo(azw3Log.at(0).section(u'\t', 3, 3).mid(QStringLiteral("/azw3=").size())).path();
    QCOMPARE(azw3Log.at(0),
        QStringList({ "DjVuConvert.exe", src, "/silent", "/azw3=" + azw3Run + "/1.azw3", "/title=" + base })
            .join(u'\t'));
    QCOMPARE(checked, QList<BookFormat>({ BookFormat::Epub, BookFormat::Azw3 }));
    QCOMPARE(readFile(m_out->path() + u'/' + base + QStringLiteral(".azw3")), "AZW3\n" + DjVu + "LANGUAGE=ru pages");
}

// Every multi-file document's index is "index.djvu": its book, its title,
// the bar and the closing message name it after its folder.
void TestConversionRun::anIndexIsNamedAfterItsFolder()
{
    // A second index in a different case and with .djv; it fails, and the closing message names it
    // by its folder and file name, "Atlas/INDEX.DJV".
    source(QStringLiteral("Moby Dick/index.djvu"), "fine");
    source(QStringLiteral("Atlas/INDEX.DJV"), "FAIL-DjVuConvert.exe");

    m_run->run();

    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ "Moby Dick.mobi" }));
    QVERIFY(m_host->bar.texts.contains(QStringLiteral("Please wait patiently.. Processing: Moby Dick/index.djvu")));
    QVERIFY(logLines()
                .filter(QStringLiteral("ebook-convert.exe"))
                .first()
                .endsWith(QStringLiteral("\t--title\tMoby Dick")));
    QCOMPARE(m_host->dialogsState.messages,
        QStringList({ "Done.\n\n1 file converted into " + m_out->path()
            + "/\n\n1 of 2 files could not be converted:\nAtlas/INDEX.DJV: failing on request" }));
}

void TestConversionRun::failedItemsAreNamedAndKeepOldResults()
{
    // One item that converts, one whose first tool fails, one whose last tool fails, and one path
    // that was never created.
    source(QStringLiteral("good.djvu"), "fine");
    source(QStringLiteral("bad.djvu"), "FAIL-DjVuConvert.exe");
    source(QStringLiteral("late.djvu"), "FAIL-ebook-convert.exe");
    m_host->list.items << m_in->path() + QStringLiteral("/missing.djvu");
    // Results from earlier runs are written first, so the checks can show that a failed item
    // leaves its old book untouched.
    QVERIFY(writeFile(m_out->path() + QStringLiteral("/good.mobi"), "old good"));
    QVERIFY(writeFile(m_out->path() + QStringLiteral("/bad.mobi"), "old bad"));
    QVERIFY(writeFile(m_out->path() + QStringLiteral("/late.mobi"), "old late"));

    m_run->run();

    QCOMPARE(m_host->dialogsState.messages,
        QStringList({ "Done.\n\n1 file converted into " + m_out->path()
            + "/\n\n3 of 4 files could not be converted:\nbad.djvu: failing on request\n"
              "late.djvu: calibre could not make the book: failing on request\n"
              "missing.djvu: the document does not exist" }));
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/good.mobi")), "MOBI\nPDF\nTIFF\n" + DjVu + "fine");
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/bad.mobi")), QByteArray("old bad"));
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/late.mobi")), QByteArray("old late"));
    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ "bad.mobi", "good.mobi", "late.mobi" }));
    // A failed first tool stops the item: nothing else ran for it.
    QCOMPARE(logLines().filter(QStringLiteral("bad.")).size(), 1);
    // Also on failure the run's own folder is removed.
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
}

// Each document's book keeps its name from run to run, also when an earlier
// document of the same name fails: the names follow the list, not luck.
void TestConversionRun::sameOutputTwiceGetsANumber()
{
    // Three documents with the same stem in different folders: in list order they get x.mobi, "x
    // (2).mobi" and "x (3).mobi".
    const QString first = source(QStringLiteral("a/x.djvu"), "first");
    source(QStringLiteral("b/x.djv"), "second");
    source(QStringLiteral("c/x.djvu"), "third");

    m_run->run();
    // A second run over the same list must reuse those three names and not add a fourth.
    m_run->run();

    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ "x (2).mobi", "x (3).mobi", "x.mobi" }));
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x.mobi")).endsWith("first"));
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x (2).mobi")).endsWith("second"));
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x (3).mobi")).endsWith("third"));

    // Now the first document fails, and the other two must still get the same numbered names, not
    // move down by one.
    QVERIFY(writeFile(first, DjVu + "FAIL-DjVuConvert.exe"));
    m_run->run();

    QCOMPARE(m_run->outcome().doneMessage().count(QStringLiteral("could not be converted")), 1);
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x.mobi")).endsWith("first"));
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x (2).mobi")).endsWith("second"));
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x (3).mobi")).endsWith("third"));
}

void TestConversionRun::secondPressDuringARunDoesNothing()
{
    source(QStringLiteral("a.djvu"));
    source(QStringLiteral("b.djvu"));
    int presses = 0;
    // onYield is called while the run waits; a second press of run() from inside must return
    // without starting anything.
    m_host->onYield = [&] {
        ++presses;
        QVERIFY(m_run->isConverting());
        m_run->run();
    };

    m_run->run();

    QVERIFY(presses > 0);
    const QString done = "Done.\n\n2 files converted into " + m_out->path() + "/";
    QCOMPARE(m_host->dialogsState.messages, QStringList({ done }));
    // Six lines = two items × three tools, so the nested presses started no tool.
    QCOMPARE(logLines().size(), 6);

    // With no nested press, a later run works normally and adds the same message once more.
    m_host->onYield = nullptr;
    m_run->run();
    QCOMPARE(m_host->dialogsState.messages, QStringList({ done, done }));
}

void TestConversionRun::itemsWithoutDestinationOrPositionAreSkipped()
{
    source(QStringLiteral("a.djvu"));
    source(QStringLiteral("b.djvu"));
    source(QStringLiteral("c.djvu"));
    // After the first item the options are both cleared and the list shrinks.
    m_host->onYield = [&] {
        if (m_host->bar.values.size() == 1 && m_host->list.items.size() == 3
            && m_host->bar.text().startsWith(QStringLiteral("Please"))) {
            m_host->list.items.removeLast();
        }
        if (logLines().size() == 3) {
            m_host->option1 = false;
            m_host->option2 = false;
        }
    };

    m_run->run();

    QCOMPARE(m_host->dialogsState.errorReports, QStringList());
    QCOMPARE(m_host->dialogsState.messages,
        QStringList({ "Done.\n\n1 file converted into " + m_out->path()
            + "/\n\n1 of 2 files could not be converted:\nb.djvu: no destination is chosen" }));
    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ "a.mobi" }));
    QCOMPARE(logLines().size(), 3);
}

void TestConversionRun::cancelEndsTheToolAndCleansUp()
{
    source(QStringLiteral("slow.djvu"), "SLOW");
    source(QStringLiteral("next.djvu"));
    // Cancels after 500 ms, while the SLOW item's first tool is still running.
    QTimer::singleShot(500, [&] { m_run->cancel(); });

    m_run->run();

    // Cancel shows no message at all, unlike stop; only one tool started, nothing reached the
    // output folder, and bar, text and pointer are reset.
    QCOMPARE(m_host->dialogsState.messages, QStringList());
    QCOMPARE(logLines().size(), 1);
    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList());
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
    QCOMPARE(m_host->bar.value(), 0);
    QCOMPARE(m_host->bar.text(), QStringLiteral("Progress Bar"));
    QCOMPARE(m_host->windowPointerState.pointer(), Pointer::Default);
}

void TestConversionRun::stopSaysSoAndKeepsEarlierResults()
{
    source(QStringLiteral("first.djvu"), "fine");
    source(QStringLiteral("slow.djvu"), "SLOWER");
    source(QStringLiteral("never.djvu"));
    QVERIFY(writeFile(m_out->path() + QStringLiteral("/slow.mobi"), "old slow"));
    // Once the first item is done, stop while the second one's tool runs.
    bool stopping = false;
    m_host->onYield = [&] {
        // Three log lines mean the first item's tools are done; the stop comes a second later,
        // while slow.djvu's image converter runs.
        if (!stopping && logLines().size() == 3) {
            stopping = true;
            QTimer::singleShot(1000, [&] { m_run->stop(); });
        }
    };

    m_run->run();

    // The first book stays, slow.djvu's old result is kept, and never.djvu gets no report, so only
    // two reports exist.
    QCOMPARE(m_host->dialogsState.messages,
        QStringList({ "Stopped.\n\n1 file converted before the stop into " + m_out->path()
            + "/\n\n1 file stopped, 1 not started." }));
    // Three lines from the first item plus the one start for slow.djvu.
    QCOMPARE(logLines().size(), 4);
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/slow.mobi")), QByteArray("old slow"));
    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ "first.mobi", "slow.mobi" }));
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
    QCOMPARE(m_host->reports.size(), 2);
    QCOMPARE(m_host->reports.at(1).state, ItemReport::State::Stopped);
    QVERIFY(m_run->outcome().wasStopped());
}

void TestConversionRun::noSafeWorkFolderRunsNothing()
{
    source(QStringLiteral("a.djvu"));
    // TEMP is made writable by others, and XDG_CACHE_HOME points at a file, so neither place can
    // give the run a private work folder.
    QVERIFY(QFile::setPermissions(m_work->path(), QFile::permissions(m_work->path()) | QFile::WriteOther));
    QVERIFY(writeFile(m_in->path() + QStringLiteral("/cache"), "a file where the cache folder belongs"));
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_in->path() + QStringLiteral("/cache")));

    m_run->run();
    // The environment is restored before the checks, because a failing QCOMPARE returns from the
    // test function and would leave it changed for later tests.
    if (cache.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", cache);

    QCOMPARE(m_host->dialogsState.errorReports.size(), 1);
    QVERIFY(
        m_host->dialogsState.errorReports.first().contains(TrapLocation::PushButton2 + QStringLiteral("at line 109")));
    QCOMPARE(m_host->dialogsState.messages,
        QStringList({ "Done.\n\n1 of 1 files could not be converted:\na.djvu: no private work folder could be made" }));
    // No tool was started.
    QCOMPARE(logLines(), QStringList());
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
}

void TestConversionRun::doneMessage_data()
{
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("damaged"); // of the converted ones
    QTest::addColumn<QString>("message");
    QTest::newRow("all converted") << 3 << 0 << false << 0 << "Done.\n\n3 files converted into /out/";
    QTest::newRow("one failed") << 1 << 1 << false << 0
                                << "Done.\n\n1 file converted into /out/\n\n1 of 2 files could not be converted:\n"
                                   "f1.djvu: reason 1";
    QTest::newRow("none converted") << 0 << 2 << false << 0
                                    << "Done.\n\n2 of 2 files could not be converted:\nf1.djvu: reason 1\n"
                                       "f2.djvu: reason 2";
    // Only ten failures are named; the remaining 12 − 10 = 2 are summed up as "and 2 more".
    QTest::newRow("twelve failed, two summed up")
        << 0 << 12 << false << 0
        << "Done.\n\n12 of 12 files could not be converted:\nf1.djvu: reason 1\nf2.djvu: reason 2\nf3.djvu: reason 3\n"
           "f4.djvu: reason 4\nf5.djvu: reason 5\nf6.djvu: reason 6\nf7.djvu: reason 7\nf8.djvu: reason 8\n"
           "f9.djvu: reason 9\nf10.djvu: reason 10\nand 2 more";
    QTest::newRow("stopped after one") << 1 << 0 << true << 0
                                       << "Stopped.\n\n1 file converted before the stop into /out/";
    // Damaged books are listed before the failures, and the failure total counts every item: 3
    // converted + 1 failed = "1 of 4".
    QTest::newRow("two with damaged pages")
        << 3 << 1 << false << 2
        << "Done.\n\n3 files converted into /out/\n\n2 books have damaged pages:\n"
           "c1.djvu: pages 49 and 50 could not be read: the file is damaged from byte 81920\n"
           "c2.djvu: pages 49 and 50 could not be read: the file is damaged from byte 81920\n\n"
           "1 of 4 files could not be converted:\nf1.djvu: reason 1";
    // A stop with nothing converted or failed leaves the bare word.
    QTest::newRow("stopped before any") << 0 << 0 << true << 0 << "Stopped.";
}

void TestConversionRun::doneMessage()
{
    QFETCH(int, converted);
    QFETCH(int, failed);
    QFETCH(bool, stopped);
    QFETCH(int, damaged);
    QFETCH(QString, message);
    RunOutcome outcome;
    // The first `damaged` converted items get pages 49 and 50 with a damage text; the message
    // joins them as "pages 49 and 50".
    for (int i = 1; i <= converted; ++i) {
        ItemReport report { .state = ItemReport::State::Converted,
            .source = QStringLiteral("/in/c%1.djvu").arg(i),
            .output = QStringLiteral("/out/c%1.mobi").arg(i) };
        if (i <= damaged) {
            report.damagedPages = { 49, 50 };
            report.damage = QStringLiteral("the file is damaged from byte 81920");
        }
        outcome.add(report);
    }
    for (int i = 1; i <= failed; ++i)
        outcome.add({ .state = ItemReport::State::Failed,
            .source = QStringLiteral("/in/f%1.djvu").arg(i),
            .output = QStringLiteral("/out/f%1.mobi").arg(i),
            .reason = QStringLiteral("reason %1").arg(i) });
    if (stopped)
        outcome.markStopped();
    QCOMPARE(outcome.doneMessage(), message);
}

// The user's own files in the work folder, named like a run's files, and
// the folder of another run that is alive stay; the folder a killed run
// left is swept.
void TestConversionRun::workFolderKeepsWhatIsNotThisRuns()
{
    const QString w = m_work->path();
    // The user's own files in the work folder, named like a run's intermediates (1.tif, 1.pdf),
    // its tools and a calibre folder; each must keep its contents.
    const QStringList users { "1.tif", "1.pdf", "chicken.pdf", "chicken.tif", "DjVuConvert.exe", "Plugins/DjVu.dll",
        "calibre/ebook-convert.exe" };
    for (const QString &name : users) {
        QDir().mkpath(QFileInfo(w + u'/' + name).path());
        QVERIFY(writeFile(w + u'/' + name, name.toUtf8()));
    }
    // A live run: its folder plus a lock that this process holds.
    QVERIFY(QDir().mkpath(w + QStringLiteral("/quarvel-run-alive")));
    QLockFile alive(w + QStringLiteral("/quarvel-run-alive.lock"));
    QVERIFY(alive.tryLock(0));
    // A lock whose process is gone, as a killed run leaves it.
    QProcess gone;
    // Starting and waiting for "true" gives the pid of a process that has surely ended.
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForStarted());
    const qint64 gonePid = gone.processId();
    QVERIFY(gone.waitForFinished());
    // The dead run's folder, with a subfolder and a file in it, which must be removed along with
    // it.
    QVERIFY(QDir().mkpath(w + QStringLiteral("/quarvel-run-dead/calibre")));
    QVERIFY(writeFile(w + QStringLiteral("/quarvel-run-dead/1.pdf"), QByteArray(1000, 'x')));
    // The mark only a run folder carries, taken from a real one.
    {
        // A real RunFolder is made elsewhere, and the first file listed in it (hidden ones
        // included) is taken as the marker and copied into the dead folder; value(0) is empty if
        // there is none, which the check after it catches.
        QTemporaryDir elsewhere;
        const RunFolder real(elsewhere.path());
        const QString marker = QDir(real.path()).entryList(QDir::Files | QDir::Hidden).value(0);
        QVERIFY(!marker.isEmpty());
        QVERIFY(QFile::copy(real.file(marker), w + QStringLiteral("/quarvel-run-dead/") + marker));
    }
    // A folder of the user's that only has a run folder's name, old and
    // unlocked as a killed run's would be.
    QVERIFY(QDir().mkpath(w + QStringLiteral("/quarvel-run-mine")));
    QVERIFY(writeFile(w + QStringLiteral("/quarvel-run-mine/notes.txt"), "mine"));
    QVERIFY(QProcess::execute(QStringLiteral("touch"),
                { QStringLiteral("-d"), QStringLiteral("2 hours ago"), w + QStringLiteral("/quarvel-run-mine") })
        == 0);
    // The dead run's lock holds the ended pid, a name and this machine's host name, one per line,
    // so its owner can be known gone on this machine.
    QVERIFY(writeFile(w + QStringLiteral("/quarvel-run-dead.lock"),
        QByteArray::number(gonePid) + "\nquarvel\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    source(QStringLiteral("chicken.djvu"));

    m_run->run();

    QCOMPARE(m_run->outcome().convertedCount(), 1);
    for (const QString &name : users)
        QCOMPARE(readFile(w + u'/' + name), name.toUtf8());
    QVERIFY(QFileInfo(w + QStringLiteral("/quarvel-run-alive")).isDir());
    QVERIFY(!QFileInfo::exists(w + QStringLiteral("/quarvel-run-dead")));
    QVERIFY(!QFileInfo::exists(w + QStringLiteral("/quarvel-run-dead.lock")));
    QCOMPARE(readFile(w + QStringLiteral("/quarvel-run-mine/notes.txt")), QByteArray("mine"));
}

// Another program named like the image converter, running from elsewhere,
// is not waited for.
void TestConversionRun::foreignConverterDoesNotStallTheRun()
{
    // A copy of the tool program at another path, started on its own input with SLOWER: the run
    // must finish without waiting for it, and must leave it running.
    const QString foreign = m_in->path() + QStringLiteral("/elsewhere/DjVuConvert.exe");
    QVERIFY(QDir().mkpath(QFileInfo(foreign).path()));
    QVERIFY(QFile::copy(fakeToolProgram(), foreign));
    QVERIFY(writeFile(m_in->path() + QStringLiteral("/long.djvu"), "SLOWER"));
    QProcess other;
    other.start(foreign,
        { m_in->path() + QStringLiteral("/long.djvu"), QStringLiteral("/silent"),
            QStringLiteral("/convert=") + m_in->path() + QStringLiteral("/long.tif") });
    QVERIFY(other.waitForStarted());
    source(QStringLiteral("a.djvu"));

    m_run->run();

    QCOMPARE(m_run->outcome().convertedCount(), 1);
    QCOMPARE(other.state(), QProcess::Running);
    // Ends the other process so it does not outlive the test.
    other.kill();
    other.waitForFinished();
}

void TestConversionRun::failuresCarryTheirReason_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");
    // FAILLATE makes tiff2pdf write its file and only then fail, so the reason must be the late
    // failure.
    QTest::newRow("tool fails after writing its file")
        << QByteArray("AT&TFORM FAILLATE-tiff2pdf.exe") << "the PDF could not be made: failing late on request";
    QTest::newRow("book short of pages") << QByteArray("AT&TFORM SHORT-BOOK") << "the book lost pages (it has 0 of 1)";
    QTest::newRow("not a DjVu document") << QByteArray("%PDF-1.4") << "it is not a DjVu document";
    QTest::newRow("calibre missing") << QByteArray("AT&TFORM NOCALIBRE") << "calibre is not installed";
    // WORK is replaced with the real work folder path before comparing.
    QTest::newRow("disk full under calibre") << QByteArray("AT&TFORM DISKFULL") << "the work folder WORK is full";
    QTest::newRow("calibre traceback") << QByteArray("AT&TFORM TRACEBACK")
                                       << "calibre could not make the book: the input is odd";
    // "fifo" and "folder" are not file contents: the test body builds a named pipe at the input,
    // or a folder at the output.
    QTest::newRow("FIFO") << QByteArray("fifo") << "it is not a regular file";
    QTest::newRow("folder at the result's name") << QByteArray("folder") << "a folder has the result's name";
}

// The old result stays, no temporary name is left, and the reason names
// what really went wrong.
void TestConversionRun::failuresCarryTheirReason()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    reason.replace(QStringLiteral("WORK"), m_work->path());
    const QString path = m_in->path() + QStringLiteral("/x.djvu");
    const QString output = m_out->path() + QStringLiteral("/x.mobi");
    if (contents == "fifo") {
        // A named pipe at the input path instead of a regular file.
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        QVERIFY(writeFile(output, "old"));
    } else if (contents == "folder") {
        QVERIFY(writeFile(path, DjVu));
        QVERIFY(QDir().mkdir(output));
    } else {
        QVERIFY(writeFile(path, contents));
        QVERIFY(writeFile(output, "old"));
    }
    m_host->list.items << path;

    m_run->run();

    QCOMPARE(m_host->reports.size(), 1);
    QCOMPARE(m_host->reports.first().state, ItemReport::State::Failed);
    QCOMPARE(m_host->reports.first().reason, reason);
    QVERIFY(m_host->dialogsState.messages.first().endsWith("x.djvu: " + reason));
    // In the folder case there is no old file to compare.
    if (contents != "folder")
        QCOMPARE(readFile(output), QByteArray("old"));
    // conversionTreeEntries marks a folder with a trailing slash.
    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ contents == "folder" ? "x.mobi/" : "x.mobi" }));
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
}

// A link standing at the output is replaced by the book; its target, which
// may lie anywhere, is never written through.
void TestConversionRun::linkAtTheOutputIsReplacedNotFollowed()
{
    const QString target = m_in->path() + QStringLiteral("/precious.txt");
    QVERIFY(writeFile(target, "precious"));
    // A link at the output name points to a file in the input folder, which must keep its
    // contents.
    QVERIFY(QFile::link(target, m_out->path() + QStringLiteral("/a.mobi")));
    // Any name the file system takes for the result converts.
    const QString longBase(250 - 5, u'n');
    source(QStringLiteral("a.djvu"), "fine");
    source(longBase + QStringLiteral(".djvu"), "long");

    m_run->run();

    QCOMPARE(m_run->outcome().convertedCount(), 2);
    QCOMPARE(readFile(target), QByteArray("precious"));
    QVERIFY(!QFileInfo(m_out->path() + QStringLiteral("/a.mobi")).isSymLink());
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/a.mobi")), "MOBI\nPDF\nTIFF\n" + DjVu + "fine");
    QVERIFY(QFileInfo::exists(m_out->path() + u'/' + longBase + QStringLiteral(".mobi")));
}

void TestConversionRun::bookGoesWhereItsRunFoundTheFolder_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("written"); // relative to the destination's parent
    QTest::addColumn<QString>("reported");
    QTest::newRow("another run took the name") << "other run"
                                               << "out/x (2).mobi"
                                               << "out/x (2).mobi";
    QTest::newRow("an earlier result is replaced") << "earlier"
                                                   << "out/x.mobi"
                                                   << "out/x.mobi";
    // In the swap row the book lands in the moved folder, while the report still names out/x.mobi.
    QTest::newRow("folder swapped for a link") << "swap"
                                               << "moved/x.mobi"
                                               << "out/x.mobi";
}

// While the tools work, another run writes the book's name, or the folder
// is moved away and a link put in its place: the book neither replaces the
// other run's nor follows the link, and the report names what was written.
void TestConversionRun::bookGoesWhereItsRunFoundTheFolder()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, written);
    QFETCH(QString, reported);
    const QString parent = m_out->path();
    const QString out = parent + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(parent + QStringLiteral("/elsewhere")));
    m_host->folderText = out + u'/';
    if (meanwhile == QLatin1String("earlier"))
        QVERIFY(writeFile(out + QStringLiteral("/x.mobi"), "earlier result"));
    // SLOW keeps the first tool busy long enough for the timer below to change the folder
    // meanwhile.
    source(QStringLiteral("x.djvu"), "SLOW");
    bool done = false;
    m_host->onYield = [&] {
        // std::exchange returns the old value, so only the first yield schedules the change.
        if (std::exchange(done, true))
            return;
        QTimer::singleShot(1000, [&] {
            if (meanwhile == QLatin1String("other run")) {
                QVERIFY(writeFile(out + QStringLiteral("/x.mobi"), "other run's book"));
            } else if (meanwhile == QLatin1String("swap")) {
                // The real folder is renamed to "moved", and a link to "elsewhere" takes its old
                // name.
                QVERIFY(QDir().rename(out, parent + QStringLiteral("/moved")));
                QVERIFY(QFile::link(parent + QStringLiteral("/elsewhere"), out));
            }
        });
    };

    m_run->run();

    QCOMPARE(m_host->reports.size(), 1);
    QCOMPARE(m_host->reports.first().state, ItemReport::State::Converted);
    QCOMPARE(m_host->reports.first().output, parent + u'/' + reported);
    QVERIFY(readFile(parent + u'/' + written).endsWith("SLOW"));
    // Nothing was written through the link into "elsewhere".
    QCOMPARE(conversionTreeEntries(parent + QStringLiteral("/elsewhere")), QStringList());
    if (meanwhile == QLatin1String("other run"))
        QCOMPARE(readFile(out + QStringLiteral("/x.mobi")), QByteArray("other run's book"));
    QVERIFY(m_host->dialogsState.messages.first().contains(QStringLiteral("1 file converted")));
}

void TestConversionRun::hangingToolIsEndedQuietWorkIsNot_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason"); // empty: converted
    QTest::newRow("silent and idle") << QByteArray("HANG") << "DjVuConvert stopped making progress";
    // An empty reason means the item must convert.
    QTest::newRow("silent but busy") << QByteArray("BUSY") << "";
}

// With the limit lowered to a second, a tool that neither speaks nor works
// is ended with its reason, the next document still converts; one that only
// computes without a word runs on.
void TestConversionRun::hangingToolIsEndedQuietWorkIsNot()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    // Lowers the stall limit to one second through the environment; it is unset again before the
    // checks.
    qputenv(Settings::StallSecondsVariable, "1");
    source(QStringLiteral("quiet.djvu"), contents);
    source(QStringLiteral("next.djvu"));

    m_run->run();
    qunsetenv(Settings::StallSecondsVariable);

    QCOMPARE(m_host->reports.size(), 2);
    QCOMPARE(m_host->reports.first().reason, reason);
    QCOMPARE(
        m_host->reports.first().state, reason.isEmpty() ? ItemReport::State::Converted : ItemReport::State::Failed);
    QCOMPARE(m_host->reports.last().state, ItemReport::State::Converted);
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
}

void TestConversionRun::busyToolIsEndedAtTheProgressLimit_data()
{
    QTest::addColumn<QByteArray>("variable"); // empty: unset
    QTest::addColumn<int>("hostSeconds");
    // Host at 1 second with no variable; then the variable at 1 must win over the host's 600. Both
    // rows expect "for 1 second".
    QTest::newRow("the host's setting") << QByteArray() << 1;
    QTest::newRow("the environment over the host's") << QByteArray("1") << 600;
}

// A tool that keeps the processor busy without a line of progress (a
// decoder in an endless loop) passes for working with the stall watch, and
// is ended at the progress limit with its reason; the next document still
// converts.
void TestConversionRun::busyToolIsEndedAtTheProgressLimit()
{
    QFETCH(QByteArray, variable);
    QFETCH(int, hostSeconds);
    if (!variable.isEmpty())
        qputenv(Settings::ProgressLimitSecondsVariable, variable);
    m_host->progressLimit = hostSeconds;
    // SPIN keeps the tool busy without progress lines, so only the progress limit ends it.
    source(QStringLiteral("endless.djvu"), "SPIN");
    source(QStringLiteral("next.djvu"));

    m_run->run();
    qunsetenv(Settings::ProgressLimitSecondsVariable);

    QCOMPARE(m_host->reports.size(), 2);
    QCOMPARE(m_host->reports.first().state, ItemReport::State::Failed);
    QCOMPARE(m_host->reports.first().reason, QStringLiteral("DjVuConvert made no progress for 1 second and was ended"));
    QCOMPARE(m_host->reports.last().state, ItemReport::State::Converted);
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
}

QTEST_GUILESS_MAIN(TestConversionRun)
#include "test_conversionrun.moc"

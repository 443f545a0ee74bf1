// PdfOutline.exe on PDFs made here with qpdf, read back with qpdf's own
// outline reader.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The folder comes from QUARVEL_TOOLSET_DIR when the test is built; every runTool call starts this
// executable.
const QString kTool = QStringLiteral(QUARVEL_TOOLSET_DIR "/PdfOutline.exe");

// A small grey picture of its own for every page, stored without a filter,
// so that a writer that compresses streams would show in the output.
QByteArray pagePicture(int pageIndex)
{
    // 256 bytes, one per pixel of a 16 x 16 picture at 8 bits of grey, matching the /Width,
    // /Height and /BitsPerComponent that writeScanPdf gives the image.
    QByteArray grey(16 * 16, '\0');
    // Byte i is (i * 7 + pageIndex * 31) mod 256, so each page has its own bytes: byte 1 is 7 on
    // page 0 and 38 on page 1.
    for (qsizetype i = 0; i < grey.size(); ++i)
        grey[i] = char((i * 7 + pageIndex * 31) & 0xff);
    return grey;
}

// A PDF of pageCount pages, each showing its picture, with the title "Scan"
// in its document info as a scanner would leave it.
bool writeScanPdf(const QString &path, int pageCount)
{
    QPDF pdf;
    // The document starts with no pages, so its page count is exactly pageCount.
    pdf.emptyPDF();
    QPDFPageDocumentHelper pages(pdf);
    for (int i = 0; i < pageCount; ++i) {
        const QByteArray grey = pagePicture(i);
        // The grey bytes become the stream's data as they are, with no /Filter key, so a reader
        // takes them as stored.
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf, grey.toStdString());
        image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(16));
        image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(16));
        image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
        image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        // The page is made an indirect object before it is added, so the page tree refers to it by
        // object number.
        QPDFObjectHandle page
            = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>"));
        // /XObject starts empty; /Im0 is added so the name used in the content stream resolves to
        // this page's image.
        QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
        resources.getKey("/XObject").replaceKey("/Im0", image);
        page.replaceKey("/Resources", resources);
        // "200 0 0 200 0 0 cm" scales the image's unit square to the whole 200 x 200 MediaBox; q
        // and Q keep that scaling to this one drawing.
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "q 200 0 0 200 0 0 cm /Im0 Do Q"));
        // Passing false appends at the end, so pagePicture(i) belongs to page i + 1, which
        // pageStreamsGoOutByteForByte relies on.
        pages.addPage(page, false);
    }
    // documentInfoTakesTheGivenTexts expects this "Scan" title to survive when the info file gives
    // no title or an empty one.
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Scan) >>")));
    // The writer keeps the file name's pointer until it writes.
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    // Streams stay unfiltered in the scan itself, so a /Filter found in the tool's output can only
    // come from the tool.
    writer.setCompressStreams(false);
    writer.write();
    // Success is judged only by the file being there after the write.
    return QFile::exists(path);
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // The result is true only when the file opens and every byte is written; QFile closes the file
    // when it goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// exitCode stays -1 when the tool cannot start, runs past the timeout or crashes, so none of the
// 0, 1 or 2 the tests expect can match by accident.
struct ToolRun {
    int exitCode = -1;
    QByteArray errors;
};

// What stands in the way of writing the output, besides the paths.
enum OutputObstacle { NoObstacle, ReadOnlyFolder, FileSizeLimit };

// obstacle is an int so rows can pass their int "obstacle" column straight through. An empty
// workingDirectory makes QProcess use the test's own current folder.
ToolRun runTool(const QStringList &arguments, const QString &workingDirectory = QString(), int obstacle = NoObstacle)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    if (obstacle == FileSizeLimit) {
        // Writing fails part way, once the file is there, as on a full disk;
        // the write then reports EFBIG instead of the signal ending the tool.
        process.setChildProcessModifier([] {
            // This sets a 512-byte soft and hard limit on the size of any file the child writes.
            // The modifier runs in the child before exec, so only the tool is limited.
            const rlimit limit { 512, 512 };
            setrlimit(RLIMIT_FSIZE, &limit);
            // A signal set to be ignored stays ignored across exec, so the tool itself sees the
            // failing write.
            signal(SIGXFSZ, SIG_IGN);
        });
    }
    // Arguments go to the tool as a list, with no shell, so an empty argument still reaches it as
    // one argument.
    process.start(kTool, arguments);
    ToolRun run;
    // After 30 seconds, or on a crash, exitCode is left at -1.
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    // Standard error is read even when the wait failed, so a test's failure message shows whatever
    // the tool printed.
    run.errors = process.readAllStandardError();
    return run;
}

// The result is a 1-based page number, found by matching object number and generation against the
// document's pages. It is 0 when nothing matches, as for an item without a destination page, so
// describe then shows "@0".
int pageNumberOf(QPDF &pdf, QPDFObjectHandle page)
{
    const std::vector<QPDFObjectHandle> &pages = pdf.getAllPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].getObjGen() == page.getObjGen())
            return int(i) + 1;
    }
    return 0;
}

// The outline as "title@page{children},next@page", the way readers see it.
QString describe(QPDF &pdf, std::vector<QPDFOutlineObjectHelper> items)
{
    // Siblings are joined by commas and children go in braces after their parent, recursively: A
    // on page 1 with child B on page 2, then C on page 3, gives "A@1{B@2},C@3".
    QStringList described;
    for (QPDFOutlineObjectHelper &item : items) {
        QString text
            = QString::fromStdString(item.getTitle()) + u'@' + QString::number(pageNumberOf(pdf, item.getDestPage()));
        const std::vector<QPDFOutlineObjectHelper> kids = item.getKids();
        if (!kids.empty())
            text += u'{' + describe(pdf, kids) + u'}';
        described << text;
    }
    return described.join(u',');
}

// What is wrong with the links qpdf's reader does not follow: the way back
// through /Prev and /Parent, /Last, and the counts of open items. Empty when
// nothing is.
QString linkProblem(QPDFObjectHandle parent, bool isRoot)
{
    // Children are walked from /First along /Next until the link is not a dictionary; previous
    // starts as null, so the first child must have no /Prev.
    QPDFObjectHandle item = parent.getKey("/First");
    QPDFObjectHandle previous = QPDFObjectHandle::newNull();
    long long children = 0;
    for (; item.isDictionary(); previous = item, item = item.getKey("/Next")) {
        ++children;
        if (item.getKey("/Parent").getObjGen() != parent.getObjGen())
            return QStringLiteral("an item's /Parent is not its parent");
        // A direct object has object number 0, as a null has, so the null check stops a direct
        // /Prev on the first child from passing.
        if (item.getKey("/Prev").getObjGen() != previous.getObjGen()
            || item.getKey("/Prev").isNull() != previous.isNull())
            return QStringLiteral("an item's /Prev is not the item before it");
        // The walk is depth-first and stops at the first problem, so the message names only the
        // first broken link.
        const QString below = linkProblem(item, false);
        if (!below.isEmpty())
            return below;
    }
    // With no children previous stays null, so /Last must then have no object number either.
    if (parent.getKey("/Last").getObjGen() != previous.getObjGen())
        return QStringLiteral("/Last is not the last child");
    // Items start closed: an item tells how many children it would show, the
    // root how many items are visible, which are the top-level ones.
    QPDFObjectHandle count = parent.getKey("/Count");
    // Example: a root with 2 top-level items needs /Count 2; an item with 3 children needs /Count
    // -3, the negative count meaning closed.
    const long long expected = isRoot ? children : -children;
    if (children > 0 && !(count.isInteger() && count.getIntValue() == expected))
        return QStringLiteral("a /Count is not %1").arg(expected);
    // This rule holds for the root too, so an /Outlines with no items must carry no /Count.
    if (children == 0 && !count.isNull())
        return QStringLiteral("an item without children has a /Count");
    return {};
}

QString infoText(QPDF &pdf, const char *key)
{
    // An empty QString stands for a missing key or a value that is not a string; getUTF8Value
    // decodes the string, so Cyrillic and CJK texts compare as written.
    QPDFObjectHandle value = pdf.getTrailer().getKey("/Info").getKey(key);
    return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
}

} // namespace

// Each private slot is one test; QTest calls init before every one, so each test works in a fresh
// temporary folder.
class PdfOutlineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void outlineFollowsTheEntries_data();
    void outlineFollowsTheEntries();
    void documentInfoTakesTheGivenTexts_data();
    void documentInfoTakesTheGivenTexts();
    void noEntriesLeaveTheDocumentWithoutOutline();
    void pageStreamsGoOutByteForByte();
    void anotherRunReplacesTheOutlineInPlace();
    void failureLeavesNoOutput_data();
    void failureLeavesNoOutput();
    void badCommandLineShowsUsage_data();
    void badCommandLineShowsUsage();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // init replaces the folder before every test; the old QTemporaryDir is destroyed and, removing
    // itself by default, deletes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void PdfOutlineTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Each row gives the info file's bytes, the scan's page count and the outline that describe must
// produce. An entry line is "entry", level, page and title, separated by tabs.
void PdfOutlineTest::outlineFollowsTheEntries_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QString>("expected");

    // The outline keeps the order of the entries and not the order of their pages: Two (page 3)
    // stays before Three (page 2).
    QTest::newRow("flat, in document order") << QByteArray("entry\t1\t1\tOne\n"
                                                           "entry\t1\t3\tTwo\n"
                                                           "entry\t1\t2\tThree\n")
                                             << 3 << QStringLiteral("One@1,Two@3,Three@2");
    QTest::newRow("nested, Cyrillic and CJK")
        << QByteArray("entry\t1\t1\tГлава первая\n"
                      "entry\t2\t2\t第一節\n"
                      "entry\t3\t2\tПункт α\n"
                      "entry\t2\t3\tSection é\n"
                      "entry\t1\t4\t第二章 «Конец»\n")
        << 4 << QStringLiteral("Глава первая@1{第一節@2{Пункт α@2},Section é@3},第二章 «Конец»@4");
    // A level two deeper than the entry before is taken as one deeper; an
    // entry then belongs with the others of its given level.
    QTest::newRow("level jumps count as one deeper") << QByteArray("entry\t3\t1\tFirst\n"
                                                                   "entry\t1\t1\tA\n"
                                                                   "entry\t3\t2\tB\n"
                                                                   "entry\t5\t2\tC\n"
                                                                   "entry\t3\t3\tD\n"
                                                                   "entry\t2\t3\tE\n"
                                                                   "entry\t1\t4\tF\n")
                                                     << 4 << QStringLiteral("First@1,A@1{B@2{C@2},D@3,E@3},F@4");
    // A heading without a page of its own leads where its first child leads
    // and keeps its children; without a child it is left out.
    QTest::newRow("pages outside the document lead to the first child's")
        << QByteArray("entry\t1\t1\tA\n"
                      "entry\t1\t0\tNone\n"
                      "entry\t2\t2\tChild of none\n"
                      "entry\t3\t3\tGrandchild\n"
                      "entry\t1\t4\tB\n"
                      "entry\t2\t5\tPast the end\n"
                      "entry\t3\t1\tMoved up\n"
                      "entry\t2\t-1\tNegative\n"
                      "entry\t3\t2\tAlso moved up\n"
                      "entry\t1\t99999999999\tFar out\n")
        << 4
        << QStringLiteral("A@1,None@2{Child of none@2{Grandchild@3}},B@4{Past the end@1{Moved up@1},"
                          "Negative@2{Also moved up@2}}");
    // The title runs to the end of the line; records of other kinds, blank
    // lines, a byte order mark and Windows line ends are no entries.
    QTest::newRow("other records, line ends, title with a tab") << QByteArray("\xEF\xBB\xBF"
                                                                              "page\t1\tcover\r\n"
                                                                              "entry\t1\t2\tPart\tOne\r\n"
                                                                              "\r\n"
                                                                              "entries\t1\t1\tnot one\r\n"
                                                                              "entry\t2\t1\t\r\n"
                                                                              "chapter")
                                                                << 2 << QStringLiteral("Part\tOne@2{@1}");
}

void PdfOutlineTest::outlineFollowsTheEntries()
{
    QFETCH(QByteArray, info);
    QFETCH(int, pageCount);
    QFETCH(QString, expected);
    QVERIFY(writeScanPdf(path("scan.pdf"), pageCount));
    QVERIFY(writeFile(path("info.txt"), info));

    // No working directory is given, so the tool runs in the test's own folder, and all three
    // paths are absolute.
    const ToolRun run = runTool({ path("scan.pdf"), path("info.txt"), path("book.pdf") });
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    // A successful run must print nothing to standard error, not even warnings.
    QVERIFY(run.errors.isEmpty());

    QPDF book;
    book.processFile(QFile::encodeName(path("book.pdf")).constData());
    QPDFOutlineDocumentHelper outline(book);
    QCOMPARE(describe(book, outline.getTopLevelOutlines()), expected);
    // qpdf's reader only follows /First and /Next, so the back links and counts of the written
    // outline are checked here from the root.
    const QString problem = linkProblem(book.getRoot().getKey("/Outlines"), true);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Adding an outline must leave the number of pages unchanged.
    QCOMPARE(int(book.getAllPages().size()), pageCount);
}

// An empty QString in the author column means the output must have no /Author string.
void PdfOutlineTest::documentInfoTakesTheGivenTexts_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");

    QTest::newRow("both given") << QByteArray("author\tЛев Толстой\ntitle\t戦争と平和 — Война и мир\n")
                                << QStringLiteral("戦争と平和 — Война и мир") << QStringLiteral("Лев Толстой");
    QTest::newRow("author only") << QByteArray("author\tA. N. Other\n") << QStringLiteral("Scan")
                                 << QStringLiteral("A. N. Other");
    QTest::newRow("empty title kept from the scan") << QByteArray("title\t\n") << QStringLiteral("Scan") << QString();
}

void PdfOutlineTest::documentInfoTakesTheGivenTexts()
{
    QFETCH(QByteArray, info);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QVERIFY(writeScanPdf(path("scan.pdf"), 3));
    // Each row's info also carries one entry, so the document info is tested alongside an outline
    // being added.
    QVERIFY(writeFile(path("info.txt"), info + "entry\t1\t1\tOne\n"));

    const ToolRun run = runTool({ path("scan.pdf"), path("info.txt"), path("book.pdf") });
    QVERIFY2(run.exitCode == 0, run.errors.constData());

    QPDF book;
    book.processFile(QFile::encodeName(path("book.pdf")).constData());
    QCOMPARE(infoText(book, "/Title"), title);
    QCOMPARE(infoText(book, "/Author"), author);
}

// The only entry points past the last of 3 pages and has no child, so it is left out. With no
// entries left there is no /Outlines at all, while the title is still applied.
void PdfOutlineTest::noEntriesLeaveTheDocumentWithoutOutline()
{
    QVERIFY(writeScanPdf(path("scan.pdf"), 3));
    QVERIFY(writeFile(path("info.txt"), "title\tJust a title\nentry\t1\t4\tPast the end\n"));

    const ToolRun run = runTool({ path("scan.pdf"), path("info.txt"), path("book.pdf") });
    QVERIFY2(run.exitCode == 0, run.errors.constData());

    QPDF book;
    book.processFile(QFile::encodeName(path("book.pdf")).constData());
    QVERIFY(!book.getRoot().hasKey("/Outlines"));
    QCOMPARE(int(book.getAllPages().size()), 3);
    QCOMPARE(infoText(book, "/Title"), QStringLiteral("Just a title"));
}

void PdfOutlineTest::pageStreamsGoOutByteForByte()
{
    QVERIFY(writeScanPdf(path("scan.pdf"), 3));
    QVERIFY(writeFile(path("info.txt"), "entry\t1\t2\tTwo\n"));
    const ToolRun run = runTool({ path("scan.pdf"), path("info.txt"), path("book.pdf") });
    QVERIFY2(run.exitCode == 0, run.errors.constData());

    QPDF book;
    book.processFile(QFile::encodeName(path("book.pdf")).constData());
    std::vector<QPDFObjectHandle> pages = book.getAllPages();
    QCOMPARE(int(pages.size()), 3);
    // Page i must hold exactly pagePicture(i), which shows that the tool neither filters the image
    // streams nor reorders the pages.
    for (size_t i = 0; i < pages.size(); ++i) {
        QPDFObjectHandle image = pages[i].getKey("/Resources").getKey("/XObject").getKey("/Im0");
        QVERIFY(image.isStream());
        QVERIFY(!image.getDict().hasKey("/Filter"));
        // Raw stream data is the bytes as stored, without decoding, so a filter the tool added
        // would change them.
        const std::shared_ptr<Buffer> raw = image.getRawStreamData();
        const QByteArray stored(reinterpret_cast<const char *>(raw->getBuffer()), qsizetype(raw->getSize()));
        QCOMPARE(stored, pagePicture(int(i)));
    }
}

// book.pdf is both the input and the output. The second run must replace the first outline
// completely, leaving no "Old" entries behind.
void PdfOutlineTest::anotherRunReplacesTheOutlineInPlace()
{
    QVERIFY(writeScanPdf(path("book.pdf"), 3));
    QVERIFY(writeFile(path("first.txt"), "entry\t1\t1\tOld one\nentry\t1\t2\tOld two\n"));
    QVERIFY(writeFile(path("second.txt"), "entry\t1\t3\tNew\nentry\t2\t1\tNewer\n"));

    QCOMPARE(runTool({ path("book.pdf"), path("first.txt"), path("book.pdf") }).exitCode, 0);
    QCOMPARE(runTool({ path("book.pdf"), path("second.txt"), path("book.pdf") }).exitCode, 0);

    QPDF book;
    book.processFile(QFile::encodeName(path("book.pdf")).constData());
    QPDFOutlineDocumentHelper outline(book);
    QCOMPARE(describe(book, outline.getTopLevelOutlines()), QStringLiteral("New@3{Newer@1}"));
    // Exactly book.pdf, first.txt and second.txt remain, so writing over the input leaves no extra
    // file next to it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 3);
}

// Paths are relative to the test's folder; obstacle adds a cause of failure that the paths alone
// do not show.
void PdfOutlineTest::failureLeavesNoOutput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("obstacle");

    QTest::newRow("missing input") << "missing.pdf"
                                   << "info.txt"
                                   << "out/book.pdf" << int(NoObstacle);
    QTest::newRow("input not a PDF") << "notes.pdf"
                                     << "info.txt"
                                     << "out/book.pdf" << int(NoObstacle);
    QTest::newRow("missing info file") << "scan.pdf"
                                       << "missing.txt"
                                       << "out/book.pdf" << int(NoObstacle);
    QTest::newRow("info file is a folder") << "scan.pdf"
                                           << "out"
                                           << "out/book.pdf" << int(NoObstacle);
    // The second entry's level is "one", not a number, although the first entry is well formed.
    QTest::newRow("malformed entry") << "scan.pdf"
                                     << "malformed.txt"
                                     << "out/book.pdf" << int(NoObstacle);
    QTest::newRow("output folder missing") << "scan.pdf"
                                           << "info.txt"
                                           << "missing/book.pdf" << int(NoObstacle);
    QTest::newRow("output under a file") << "scan.pdf"
                                         << "info.txt"
                                         << "info.txt/book.pdf" << int(NoObstacle);
    QTest::newRow("output folder read-only") << "scan.pdf"
                                             << "info.txt"
                                             << "out/book.pdf" << int(ReadOnlyFolder);
    QTest::newRow("writing fails part way") << "scan.pdf"
                                            << "info.txt"
                                            << "out/book.pdf" << int(FileSizeLimit);
}

void PdfOutlineTest::failureLeavesNoOutput()
{
    QFETCH(QString, input);
    QFETCH(QString, info);
    QFETCH(QString, output);
    QFETCH(int, obstacle);
    // Root can write into a folder without write permission, so this row would not fail for root.
    if (obstacle == ReadOnlyFolder && geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QVERIFY(writeScanPdf(path("scan.pdf"), 2));
    QVERIFY(writeFile(path("notes.pdf"), "%PDF-1.4\nThis is a text file with a PDF name.\n"));
    QVERIFY(writeFile(path("info.txt"), "title\tT\nentry\t1\t1\tOne\n"));
    QVERIFY(writeFile(path("malformed.txt"), "entry\t1\t1\tOne\nentry\tone\t2\tTwo\n"));
    // out exists for every row; "output folder missing" names missing/ instead.
    QVERIFY(QDir(m_dir->path()).mkdir("out"));
    QFile outFolder(path("out"));
    if (obstacle == ReadOnlyFolder)
        QVERIFY(outFolder.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    // Hidden entries are included, so a dot-named leftover from a failed write would also show up.
    const QStringList before = QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const ToolRun run = runTool({ path(input), path(info), path(output) }, QString(), obstacle);
    // Write permission is restored before any check can return early, so the folder can be deleted
    // when the next init replaces m_dir.
    outFolder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.startsWith("PdfOutline: "), run.errors.constData());
    // The error is exactly one line: a single newline, and it is the last byte.
    QVERIFY2(run.errors.count('\n') == 1 && run.errors.endsWith('\n'), run.errors.constData());
    QVERIFY(!QFile::exists(path(output)));
    QCOMPARE(QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // The test folder holds exactly the five fixtures, so a failed run must not create, for
    // example, missing/ or anything next to the input.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ "info.txt", "malformed.txt", "notes.pdf", "out", "scan.pdf" }));
}

void PdfOutlineTest::badCommandLineShowsUsage_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("none") << QStringList();
    QTest::newRow("no output") << QStringList { "in.pdf", "info.txt" };
    QTest::newRow("one too many") << QStringList { "in.pdf", "info.txt", "out.pdf", "extra" };
    // An empty output path counts as a bad command line, just like a missing or extra argument.
    QTest::newRow("empty output") << QStringList { "in.pdf", "info.txt", "" };
}

void PdfOutlineTest::badCommandLineShowsUsage()
{
    QFETCH(QStringList, arguments);
    // None of the named files exist, yet the exit code is 2 and not failureLeavesNoOutput's 1, so
    // the arguments are checked before any file is opened. Running in the empty test folder makes
    // any file written relative to the working directory show in the isEmpty check.
    const ToolRun run = runTool(arguments, m_dir->path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.startsWith("usage: PdfOutline.exe INPUT.pdf INFO.txt OUTPUT.pdf"), run.errors.constData());
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

// The test runs with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(PdfOutlineTest)
#include "test_pdfoutline.moc"

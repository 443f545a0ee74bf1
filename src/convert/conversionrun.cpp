#include "convert/conversionrun.h"

#include "base/documentcheck.h"
#include "base/errorreport.h"
#include "base/errortrap.h"
#include "base/printabletext.h"
#include "book/calibrebook.h"
#include "book/metadatalength.h"
#include "convert/bookcheck.h"
#include "convert/cleanup.h"
#include "convert/conversionhost.h"
#include "convert/deployment.h"
#include "convert/naming.h"
#include "convert/progressbar.h"
#include "convert/resultfile.h"
#include "convert/runandwait.h"
#include "convert/runfolder.h"
#include "convert/runningtools.h"
#include "convert/toollistener.h"
#include "convert/toolsource.h"
#include "convert/typesizes.h"
#include "platform/fileattributes.h"
#include "platform/openfolder.h"
#include "platform/paths.h"
#include "platform/workfolder.h"
#include "protocol/bookinfo.h"
#include "protocol/djvuconvertoptions.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

const QString ImageConverterName = QStringLiteral("DjVuConvert.exe");
const QString ProcessingText = QStringLiteral("Please wait patiently.. Processing: ");
const QString IdleBarText = QStringLiteral("Progress Bar");

// Between two looks at the process table: short enough not to slow the run,
// long enough not to spin the processor.
constexpr int ProcessPollMs = 20;

void waitBriefly()
{
    QEventLoop loop;
    QTimer::singleShot(ProcessPollMs, &loop, &QEventLoop::quit);
    loop.exec();
}

QString pathKey(const QString &path)
{
    return nativePathStyle() == PathStyle::Windows ? path.toLower() : path;
}

// The chosen folder must exist unless the results go beside their sources.
bool isFolderCheckPassed(const Destination &destination)
{
    return destination.rule == Destination::Rule::BesideSource || FolderExists(destination.folder);
}

// Every DjVu document, single or bundled, starts with this signature.
bool looksLikeDjVu(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArrayLiteral("AT&TFORM");
}

// Less than this left in the work folder after a failure: the disk is full.
constexpr qint64 NearlyFullBytes = 1024 * 1024;

bool hasRoom(const QString &folder, qint64 bytes)
{
    const QStorageInfo storage(folder);
    return !storage.isValid() || storage.bytesAvailable() >= bytes;
}

bool isNearlyFull(const QString &folder)
{
    return !folder.isEmpty() && !hasRoom(folder, NearlyFullBytes);
}

QString fullWorkFolder(const QString &folder)
{
    return QStringLiteral("the work folder %1 is full").arg(folder);
}

// What deploying the tool set takes at least, with room for the archive's
// unpacked files and a document's first pages.
qint64 toolSetBytes(const ToolSource &tools)
{
    qint64 bytes = NearlyFullBytes;
    for (const ToolFile &file : tools.files()) {
        if (const std::unique_ptr<QIODevice> device = tools.open(file.resourceId))
            bytes += 2 * device->size();
    }
    return bytes;
}

// The host's limit, unless the environment variable sets one; zero or
// less: none.
std::chrono::milliseconds toolLimit(const char *variable, int hostSeconds)
{
    bool isSet = false;
    const int seconds = qEnvironmentVariableIntValue(variable, &isSet);
    return std::chrono::seconds(qMax(0, isSet ? seconds : hostSeconds));
}

QStringList toolArguments(const std::vector<std::string> &arguments)
{
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

// The info file the image converter wrote, or why it cannot be read.
Result<BookInfo> readInfo(const QString &path)
{
    try {
        return readBookInfo(QFileInfo(path).filesystemFilePath());
    } catch (const InfoFileError &error) {
        return Failure { QString::fromStdString(error.what()) };
    }
}

// A field of the info file as calibre gets it.
QString infoText(const std::string &field)
{
    return QString::fromStdString(field).trimmed();
}

// Calibre's book rewritten once (book/calibrebook.h), done or why not.
Result<> finishCalibreBookFile(const QString &bookPath, BookFormat format, const CalibreBookChanges &changes)
{
    const QString reason = finishCalibreBook(bookPath, format, changes);
    if (!reason.isEmpty())
        return Failure { reason };
    return {};
}

} // namespace

ConversionRun::ConversionRun(ConversionHost &host)
    : ConversionRun(host, embeddedToolSource(), checkBookPages)
{
}

ConversionRun::ConversionRun(
    ConversionHost &host, const ToolSource &tools, BookCheck bookCheck, CalibreBookFinish finishBook)
    : m_host(host)
    , m_tools(tools)
    , m_bookCheck(std::move(bookCheck))
    , m_finishBook(finishBook ? std::move(finishBook) : CalibreBookFinish(finishCalibreBookFile))
{
}

ConversionRun::~ConversionRun() = default;

void ConversionRun::run()
{
    if (m_converting)
        return;
    m_converting = true;
    m_cancelled = false;
    m_quiet = false;
    m_outcome.reset();
    m_takenOutputs.clear();
    m_setupProblem.clear();
    m_workFolder.clear();
    m_itemSerial = 0;
    m_runStartNs = fileClockNowNs();
    m_stallLimit = toolLimit(Settings::StallSecondsVariable, m_host.stallSeconds());
    m_progressLimit = toolLimit(Settings::ProgressLimitSecondsVariable, m_host.progressLimitSeconds());
    m_decoderWords = m_host.decoderWords();
    m_options = m_host.bookOptions();
    ErrorTrap trap(m_host.errorReporter(), TrapLocation::PushButton2);

    if (inputsAccepted(trap)) {
        trap.step(108, [&] { m_host.setBusy(true); });
        prepareRunFolder(trap);
        int itemCount = 0;
        trap.step(156, [&] { itemCount = m_host.documentCount(); });
        for (int position = 1; position <= itemCount && !stopHeard(); ++position)
            convertItem(trap, position);
        if (m_runFolder) {
            removeToolSet(trap, m_tools, m_runFolder->path());
            m_runFolder.reset();
        }
        if (m_cancelled)
            m_outcome.markStopped(itemCount);
        finish(trap);
    }
    m_converting = false;
}

void ConversionRun::stop()
{
    if (!m_converting)
        return;
    m_cancelled = true;
    RunningTools::terminateAll();
}

bool ConversionRun::stopHeard()
{
    if (!m_cancelled && m_host.stopRequested())
        stop();
    return m_cancelled;
}

void ConversionRun::cancel()
{
    m_quiet = true;
    stop();
}

bool ConversionRun::inputsAccepted(ErrorTrap &trap)
{
    if (trap.test(104, [&] { return m_host.documentCount() == 0; })) {
        trap.step(104, [&] { m_host.showMessage(QStringLiteral("No files added.")); });
        return false;
    }
    if (trap.test(106, [&] { return !isFolderCheckPassed(m_host.destination()); })) {
        trap.step(
            106, [&] { m_host.showMessage(QStringLiteral("Folder does not exist. Please select another folder.")); });
        return false;
    }
    return true;
}

// Steps 110 to 152 in a folder of this run's own (made at step 109), so that
// nothing another run or the user keeps in the work folder is ever touched.
void ConversionRun::prepareRunFolder(ErrorTrap &trap)
{
    bool roomy = true;
    trap.step(109, [&] {
        m_workFolder = workFolder();
        // A full disk is said in plain words, before any write fails.
        roomy = hasRoom(m_workFolder, toolSetBytes(m_tools));
        if (roomy)
            m_runFolder = std::make_unique<RunFolder>(m_workFolder);
    });
    if (!m_runFolder) {
        m_setupProblem = !roomy || isNearlyFull(m_workFolder) ? fullWorkFolder(m_workFolder)
                                                              : QStringLiteral("no private work folder could be made");
        return;
    }
    if (!deployToolSet(trap, m_tools, m_runFolder->path()))
        m_setupProblem = isNearlyFull(m_workFolder) ? fullWorkFolder(m_workFolder)
                                                    : QStringLiteral("the conversion tools could not be set up");
}

void ConversionRun::convertItem(ErrorTrap &trap, int position)
{
    trap.step(158, [&] { m_host.yield(); });
    trap.step(160, [&] { m_host.setBusy(true); });
    Item item;
    if (!readItem(trap, position, item))
        return;
    m_host.itemStarted(position, item.source);

    Result<> done = checkItem(item);
    // The destination folder is opened now, and the book goes into this
    // folder even when the path leads elsewhere by the time it is done.
    std::optional<BookDestination> destination;
    if (!item.output.isEmpty())
        destination.emplace(item.output, m_runStartNs);
    if (done)
        done = destination->check();
    if (done)
        done = runTools(trap, item);
    if (done && !m_cancelled) {
        trap.step(233, [&] { done = destination->deliver(item.book); });
        item.output = destination->output();
    }
    trap.step(235, [&] {
        DeleteFileQuiet(item.tiff);
        DeleteFileQuiet(item.pdf);
        DeleteFileQuiet(item.info);
        DeleteFileQuiet(item.tocPdf);
        DeleteFileQuiet(item.cover);
        DeleteFileQuiet(item.book);
    });
    if (m_cancelled)
        finishItem(item, ItemReport::State::Stopped, {});
    else
        finishItem(item, done ? ItemReport::State::Converted : ItemReport::State::Failed, done.reason());
}

// What can be known before any tool runs is checked first; a FIFO or a
// device given as a document is never opened.
Result<> ConversionRun::checkItem(const Item &item) const
{
    if (!m_setupProblem.isEmpty())
        return Failure { m_setupProblem };
    if (item.output.isEmpty())
        return Failure { QStringLiteral("no destination is chosen") };
    if (Result<> document = checkDocument(item.source); !document)
        return document;
    if (!looksLikeDjVu(item.source))
        return Failure { QStringLiteral("it is not a DjVu document") };
    return {};
}

// Steps 166 to 190. False when the position is gone because the list shrank
// during the run; such a position is skipped, not converted with stale paths.
bool ConversionRun::readItem(ErrorTrap &trap, int position, Item &item)
{
    ProgressBar &bar = m_host.progressBar();
    bool present = false;
    trap.step(166, [&] {
        present = position <= m_host.documentCount();
        if (present)
            item.source = m_host.document(position);
    });
    if (!present)
        return false;
    item.position = position;
    trap.step(168, [&] { bar.setValue(qRound(double(position) / m_host.documentCount() * 100)); });
    trap.step(172, [&] { bar.setText(ProcessingText + documentName(item.source)); });
    trap.step(174, [&] { m_host.yield(); });

    QString baseName;
    trap.step(176, [&] { baseName = bookBaseName(item.source); });
    trap.step(178, [&] {
        const Destination destination = m_host.destination();
        if (destination.rule == Destination::Rule::IntoFolder)
            item.output = outputPathInFolder(destination.folder, baseName, nativePathStyle(), extension());
    });
    trap.step(180, [&] {
        if (item.output.isEmpty() && m_host.destination().rule == Destination::Rule::BesideSource)
            item.output = outputPathBesideSource(item.source, baseName, nativePathStyle(), extension());
    });
    if (item.output.isEmpty() || !m_runFolder)
        return true;
    trap.step(183, [&] {
        item.output = freeOutputPath(item.output);
        m_takenOutputs.insert(pathKey(item.output));
    });
    // Short names of their own: any name the destination takes fits here.
    const QString intermediate = m_runFolder->file(QString::number(++m_itemSerial));
    trap.step(186, [&] { item.pdf = intermediate + QStringLiteral(".pdf"); });
    trap.step(188, [&] { item.book = intermediate + extension(); });
    trap.step(190, [&] { item.tiff = intermediate + QStringLiteral(".tif"); });
    item.info = intermediate + QStringLiteral(".info");
    item.tocPdf = intermediate + QStringLiteral(".toc.pdf");
    item.cover = intermediate + QStringLiteral(".jpg");
    item.pictures = intermediate + QStringLiteral(".pages");
    return true;
}

// Steps 194 to 232: each tool runs only when the one before succeeded and
// left its file. Done when the book was made and holds every page, otherwise
// why not.
Result<> ConversionRun::runTools(ErrorTrap &trap, Item &item)
{
    const auto progress = [this](const ItemProgress &step) { m_host.itemProgress(step); };
    const QString tools = m_runFolder->path() + separatorText();

    ToolListener images(ToolListener::Tool::ImageConverter, progress, item.source);
    // The image converter writes an EPUB or an AZW3 itself, text layer and
    // contents included; a MOBI goes on through the PDF to calibre.
    const bool ownBook = m_options.format != BookFormat::Mobi;
    DjVuConvertOptions image;
    image.source = item.source.toStdString();
    if (m_options.format == BookFormat::Epub) {
        image.epub = item.book.toStdString();
    } else if (m_options.format == BookFormat::Azw3) {
        image.azw3 = item.book.toStdString();
    } else {
        image.tiff = item.tiff.toStdString();
        image.info = item.info.toStdString();
        image.cover = item.cover.toStdString();
        image.pictures = item.pictures.toStdString();
    }
    // An untitled book is named after its file (an index after its folder),
    // printable; the image converter settles the title for every format and
    // cleans it, so calibre takes it from the info file.
    image.title = printableText(bookBaseName(item.source)).toStdString();
    // A MOBI's pictures serve its MOBI 6 part too, which shows no PNG.
    image.gif = m_options.format == BookFormat::Mobi;
    // Reflowed pages take a screen's size, a chosen one or the usual reader's.
    const QSize screen = m_options.typeScale > 0 ? reflowScreen(m_options.screen) : m_options.screen;
    if (!screen.isEmpty())
        image.fit = { screen.width(), screen.height() };
    image.reflow = m_options.typeScale;
    image.trim = m_options.trimMargins;
    image.verbose = m_decoderWords;
    image.split = m_options.splitSpreads;
    // Recognising pages is worth its time only for a book that carries words.
    if (m_options.recogniseText && carriesText(m_options.format)) {
        image.ocr = m_options.ocrLanguages.isEmpty();
        image.ocrLanguages = m_options.ocrLanguages.toStdString();
    }
    if (Result<> ran
        = runTool(trap, 202, tools + ImageConverterName, toolArguments(djvuConvertArguments(image)), images);
        !ran)
        return ran;
    waitForImageConverter(trap);
    if (m_cancelled)
        return {};
    if (ownBook)
        return checkBook(item, images);
    if (!trap.test(210, [&] { return isToolOutput(item.tiff); }))
        return Failure { QStringLiteral("the pages could not be read: no page images were written") };

    m_host.itemProgress({ ItemProgress::Stage::Pdf, 0, 0 });
    ToolListener pdfMaker(ToolListener::Tool::PdfMaker, progress);
    if (Result<> ran = runTool(trap, 218, tools + QStringLiteral("tiff2pdf.exe"),
            { QStringLiteral("-z"), item.tiff, QStringLiteral("-o"), item.pdf }, pdfMaker);
        !ran)
        return ran;
    trap.step(220, [&] { DeleteFileQuiet(item.tiff); });
    if (!trap.test(222, [&] { return isToolOutput(item.pdf); }))
        return Failure { QStringLiteral("the PDF could not be made: tiff2pdf wrote no file") };

    const Result<BookInfo> info = readInfo(item.info);
    if (!info)
        return Failure { info.reason() };
    const Result<QString> pdfForBook = addOutline(trap, item, info.value());
    if (!pdfForBook)
        return Failure { pdfForBook.reason() };
    if (m_cancelled)
        return {};

    // The PDF's name is the run's own; the book's title is the one the image
    // converter settled.
    QStringList bookArguments { pdfForBook.value(), item.book, QStringLiteral("--title"),
        boundedMetadata(infoText(info->title)) };
    // The first page is the cover, in every format alike.
    if (isToolOutput(item.cover) && QFileInfo(item.cover).size() > 0)
        bookArguments << QStringLiteral("--cover") << item.cover;
    const QString author = infoText(info->author);
    if (!author.isEmpty())
        bookArguments << QStringLiteral("--authors") << boundedMetadata(author);
    const QString language = infoText(info->language);
    if (!language.isEmpty())
        bookArguments << QStringLiteral("--language") << language;
    const QString date = infoText(info->date);
    if (!date.isEmpty())
        bookArguments << QStringLiteral("--pubdate") << date;
    ToolListener bookMaker(ToolListener::Tool::BookMaker, progress);
    if (Result<> ran = runTool(trap, 230, toolPath(m_runFolder->path(), QStringLiteral("calibre/ebook-convert.exe")),
            bookArguments, bookMaker);
        !ran)
        return ran;
    trap.step(232, [&] {
        DeleteFileQuiet(item.pdf);
        DeleteFileQuiet(item.tocPdf);
    });
    if (!isToolOutput(item.book))
        return Failure { QStringLiteral("calibre could not make the book: it wrote no file") };
    // What the document does not give, calibre made up: the book says
    // nothing instead.
    CalibreBookChanges changes;
    changes.removeDate = date.isEmpty();
    changes.removeAuthor = author.isEmpty();
    changes.removeLanguage = language.isEmpty() || language == u"und";
    if (const Result<> finished = finishBook(item, images.bookPageCount(), changes); !finished)
        item.note = finished.reason();
    return checkBook(item, images);
}

// The book gets each page as the image converter encoded it for the book,
// in place of the JPEG the PDF carried it as (book/calibrebook.h says why),
// in the one rewrite that also takes out what calibre made up. Where the
// pictures cannot be put in the book keeps calibre's pictures of the same
// pages: larger, but every page is there, and the item's report says why.
Result<> ConversionRun::finishBook(const Item &item, int pageCount, CalibreBookChanges changes) const
{
    QDir folder(item.pictures);
    // "12.png": the page's number, then its picture's type.
    QHash<int, QString> names;
    for (const QString &name : folder.entryList(QDir::Files)) {
        bool isNumber = false;
        const int page = name.section(u'.', 0, 0).toInt(&isNumber);
        if (isNumber && !names.contains(page))
            names.insert(page, name);
    }
    QList<QByteArray> pictures;
    for (int page = 1; page <= pageCount && names.contains(page); ++page) {
        QFile file(folder.filePath(names.value(page)));
        if (!file.open(QIODevice::ReadOnly))
            break;
        pictures.append(file.readAll());
    }
    QString missing;
    if (pictures.size() == pageCount)
        changes.pictures = pictures;
    else
        missing = QStringLiteral("the picture of page %1 was not made").arg(pictures.size() + 1);
    const Result<> finished = m_finishBook(item.book, m_options.format, changes);
    folder.removeRecursively();
    if (!missing.isEmpty())
        return Failure { QStringLiteral("the book keeps calibre's page pictures: ") + missing };
    if (!finished)
        return Failure { QStringLiteral("the book keeps some of what calibre made: ") + finished.reason() };
    return {};
}

Result<> ConversionRun::checkBook(Item &item, const ToolListener &images) const
{
    const int pageCount = images.bookPageCount();
    if (!isToolOutput(item.book))
        return Failure { QStringLiteral("the book could not be made: no file was written") };
    if (pageCount <= 0)
        return Failure { QStringLiteral("the pages could not be read: the page count is unknown") };
    item.damagedPages = images.damagedPages();
    item.damage = images.damage();
    // Reflowed pages hold more or less than a page each: what must not be
    // lost is any page of the document.
    if (images.reflowed()) {
        const QList<int> missing = images.missingSourcePages();
        if (!missing.isEmpty())
            return Failure { QStringLiteral("the book lost pages (page %1 of the document is on no page of the book)")
                                 .arg(missing.first()) };
    }
    // Placeholders are pages of the book like any other.
    return m_bookCheck(item.book, m_options.format, pageCount);
}

// calibre builds the book's table of contents from the PDF's outline, which
// the outline tool adds from the document's. calibre ignores an outline of
// fewer than three entries but then lists it on a page of links at the end
// of the book, so such an outline is left out as calibre would. The PDF that
// is ready for the book, or why there is none.
Result<QString> ConversionRun::addOutline(ErrorTrap &trap, const Item &item, const BookInfo &info)
{
    constexpr size_t FewestOutlineEntries = 3;
    if (!hasTool(ToolResource::PdfOutline) || info.entries.size() < FewestOutlineEntries)
        return item.pdf;
    ToolListener outline(ToolListener::Tool::Outline, {});
    if (Result<> ran = runTool(trap, 224, toolPath(m_runFolder->path(), QStringLiteral("PdfOutline.exe")),
            { item.pdf, item.info, item.tocPdf }, outline);
        !ran)
        return Failure { ran.reason() };
    if (!isToolOutput(item.tocPdf))
        return Failure { QStringLiteral("the table of contents could not be added: no PDF was written") };
    return item.tocPdf;
}

bool ConversionRun::hasTool(int resourceId) const
{
    const std::vector<ToolFile> &files = m_tools.files();
    return std::any_of(
        files.cbegin(), files.cend(), [resourceId](const ToolFile &file) { return file.resourceId == resourceId; });
}

// Done when the tool ran and exited 0; otherwise the reason, unless the run
// was stopped, which needs none.
Result<> ConversionRun::runTool(
    ErrorTrap &trap, int line, const QString &program, const QStringList &arguments, ToolListener &listener)
{
    int exitCode = StartFailureBase;
    listener.setStallLimit(m_stallLimit);
    listener.setProgressLimit(m_progressLimit);
    listener.setWorkFolder(m_workFolder);
    const bool ran = trap.step(line, [&] {
        if (m_cancelled)
            return;
        ProgressBar &bar = m_host.progressBar();
        exitCode = RunAndWait(ToolCommand { program, arguments }, WindowStyle::Hidden, &bar, bar.text(), bar.value(),
            m_host.documentCount(), &listener);
    });
    // A tool ended by the same signal as the program is the stop, not a failure.
    if (stopHeard())
        return Failure {};
    if (!ran)
        return Failure { listener.failureReason(StartFailureBase) };
    if (!listener.succeeded(exitCode)) {
        // The tool may have said nothing of it, or removed its part-written
        // file, but a work folder with no room left is the likely cause.
        return Failure { isNearlyFull(m_workFolder) ? fullWorkFolder(m_workFolder) : listener.failureReason(exitCode) };
    }
    return {};
}

// The image converter may hand its work to a process of the same name; the
// next tool needs the finished TIFF, so wait until none of this run's runs.
void ConversionRun::waitForImageConverter(ErrorTrap &trap)
{
    const QString folder = m_runFolder->path();
    while (!m_cancelled && trap.test(204, [&] { return IsProcessRunningFrom(folder, ImageConverterName); })) {
        trap.step(206, [&] {
            m_host.yield();
            waitBriefly();
        });
    }
}

void ConversionRun::finishItem(const Item &item, ItemReport::State state, const QString &reason)
{
    // What the tools said of the book counts only for a book that was made.
    const bool converted = state == ItemReport::State::Converted;
    const ItemReport report { state, item.source, item.output, reason, converted ? item.damagedPages : QList<int>(),
        converted ? item.damage : QString(), converted ? item.note : QString() };
    m_outcome.add(report);
    m_host.itemFinished(report);
}

QString ConversionRun::extension() const
{
    return u'.' + fileExtension(m_options.format);
}

// A later item of the same run never replaces what an earlier one produced:
// it gets "name (2).mobi", "name (3).mobi" and so on. An item takes its name
// whether or not its book is made, so each document's name depends only on
// its place among those of the same name, and a later run (or
// quarvel-convert --skip-existing) finds each book under its own document's
// name even when an earlier document of that name failed.
QString ConversionRun::freeOutputPath(const QString &outputPath) const
{
    if (!m_takenOutputs.contains(pathKey(outputPath)))
        return outputPath;
    const QString stem = outputPath.chopped(extension().size());
    for (int number = 2;; ++number) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(number) + extension();
        if (!m_takenOutputs.contains(pathKey(candidate)))
            return candidate;
    }
}

void ConversionRun::finish(ErrorTrap &trap)
{
    ProgressBar &bar = m_host.progressBar();
    trap.step(254, [&] { m_host.setBusy(false); });
    trap.step(256, [&] { bar.setValue(0); });
    trap.step(258, [&] { bar.setText(IdleBarText); });
    if (!m_quiet)
        trap.step(260, [&] { m_host.showOutcome(m_outcome); });
}

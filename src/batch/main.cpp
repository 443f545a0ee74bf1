// quarvel-convert: converts DjVu documents into e-books from a terminal or a
// script, with the same run as the window's "Start Converting".

#include "base/errorreport.h"
#include "base/settings.h"
#include "batch/batchconsole.h"
#include "batch/batchhost.h"
#include "batch/batchoptions.h"
#include "batch/batchplan.h"
#include "batch/documentlist.h"
#include "batch/interrupts.h"
#include "batch/jobpool.h"
#include "batch/misnameddocuments.h"
#include "batch/reportprotocol.h"
#include "convert/conversionrun.h"
#include "convert/ocrlanguages.h"
#include "platform/fileattributes.h"
#include "platform/yield.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitInterrupted = 130;

// The fault in one line, and where the whole story is: the help would bury
// the line that matters.
void printUsageError(const QString &reason)
{
    std::fprintf(stderr, "quarvel-convert: %s\nTry 'quarvel-convert --help'.\n", reason.toLocal8Bit().constData());
}

void printError(const QString &text)
{
    std::fprintf(stderr, "quarvel-convert: %s\n", text.toLocal8Bit().constData());
}

// Which arguments came as valid UTF-8: the others name files the program
// cannot open by the text it holds.
QList<bool> encodingOf(int argc, char *argv[])
{
    QList<bool> wellEncoded;
    for (int i = 0; i < argc; ++i)
        wellEncoded << isWellEncodedName(QByteArray(argv[i]));
    return wellEncoded;
}

// A child of --jobs: converts the documents it is given, in one run, and
// reports in the line protocol on stdout for its parent.
int runChild(const BatchOptions &options)
{
    ProtocolWriter writer(stdout);
    BatchHost host(options.inputs, options.outputFolder, options.book, writer, options.verbose, Interrupts::noted);
    ConversionRun run(host);
    QTimer watch;
    Interrupts::watch(watch, [&run] { run.stop(); });
    run.run();
    if (Interrupts::noted())
        return ExitInterrupted;
    return run.outcome().allConverted() ? 0 : 1;
}

// The documents of the command line, with a stop during the folder scan
// ending the scan.
DocumentList collect(const BatchOptions &options, ErrorReporter &reporter)
{
    QTimer watch;
    Interrupts::watch(watch, [] { announceClosing(); });
    return collectDocuments(options, reporter);
}

int convert(const BatchOptions &options)
{
    ErrorReporter scanReporter([](const QString &text) { printError(QStringLiteral("Application Error: ") + text); },
        Settings::SupportAddress.defaultValue());
    const DocumentList list = collect(options, scanReporter);
    BatchPlan plan = planBatch(list.documents, options.outputFolder, options.book.format, options.skipExisting);
    if (options.jobs > 1)
        plan.largestFirst();
    const QStringList documents = plan.documents();
    if (!Interrupts::noted() && list.rejected.isEmpty() && plan.skipped.isEmpty() && documents.isEmpty()) {
        printError(QStringLiteral("no DjVu documents found"));
        return ExitUsage;
    }

    BatchConsole console(int(documents.size()), stderr, stdout, BatchConsole::isTerminal(stderr));
    for (const ItemReport &report : list.rejected)
        console.rejected(report);
    for (const SkippedDocument &skipped : plan.skipped)
        console.skipped(skipped);

    if (!documents.isEmpty() && !Interrupts::noted()) {
        QTimer watch;
        if (options.jobs > 1) {
            JobPool pool(QCoreApplication::applicationFilePath(), options, plan.groups, console, Interrupts::noted);
            Interrupts::watch(watch, [&pool] { pool.stop(); });
            pool.run();
        } else {
            BatchHost host(documents, options.outputFolder, options.book, console, options.verbose, Interrupts::noted);
            ConversionRun run(host);
            Interrupts::watch(watch, [&run] { run.stop(); });
            run.run();
        }
    }
    const bool stopped = Interrupts::noted();
    if (!stopped)
        console.failUnfinished(documents);
    console.finish(stopped);
    return console.exitCode(stopped);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const BatchOptions options
        = parseBatchOptions(arguments, arguments.size() == argc ? encodingOf(argc, argv) : QList<bool>());
    if (options.help) {
        std::fputs(batchUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.listDevices) {
        std::fputs(deviceList().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs("quarvel-convert " QUARVEL_VERSION "\n", stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        printUsageError(options.error);
        return ExitUsage;
    }
    if (options.inputs.isEmpty() && options.misnamedInputs.isEmpty()) {
        printUsageError(QStringLiteral("no documents given"));
        return ExitUsage;
    }
    if (!options.outputFolder.isEmpty() && !FolderExists(options.outputFolder)) {
        printError(QStringLiteral("the output folder %1 does not exist").arg(options.outputFolder));
        return ExitUsage;
    }
    // Refused before any document is touched: every book would lack its text.
    if (options.book.recogniseText && !carriesText(options.book.format)) {
        printUsageError(QStringLiteral("--ocr needs --format epub or azw3: a %1 book carries no text")
                            .arg(fileExtension(options.book.format).toUpper()));
        return ExitUsage;
    }
    if (const QString missing = missingLanguagePack(options.book.ocrLanguages); !missing.isEmpty()) {
        printError(missing);
        return ExitUsage;
    }
    // From here a stop ends the work in order: tools ended, run folders
    // removed, "Stopped." said.
    Interrupts::install();
    if (options.reportProtocol)
        return runChild(options);
    return convert(options);
}

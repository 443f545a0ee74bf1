// quarvel-convert: converts DjVu documents into MOBI e-books from a terminal,
// with the same run as the window's "Start Converting".

#include "batch/batchhost.h"
#include "batch/batchoptions.h"
#include "convert/conversionrun.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

constexpr int ExitConverted = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitInterrupted = 130;

volatile std::sig_atomic_t interrupted = 0;

void noteInterrupt(int)
{
    interrupted = 1;
}

// Ctrl-C or a kill ends the running tool and still clears the work folder:
// the handler only notes the signal, the run is stopped from the event loop.
void stopRunOnInterrupt(ConversionRun &run, QTimer &watch)
{
    std::signal(SIGINT, noteInterrupt);
    std::signal(SIGTERM, noteInterrupt);
    QObject::connect(&watch, &QTimer::timeout, [&run] {
        if (interrupted)
            run.cancel();
    });
    watch.start(100);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const BatchOptions options = parseBatchOptions(QCoreApplication::arguments());
    if (options.help) {
        std::fputs(batchUsage().toLocal8Bit().constData(), stdout);
        return ExitConverted;
    }
    if (options.version) {
        std::fputs("quarvel-convert " QUARVEL_VERSION "\n", stdout);
        return ExitConverted;
    }
    if (!options.error.isEmpty() || options.inputs.isEmpty()) {
        const QString reason = options.error.isEmpty() ? QStringLiteral("no documents given") : options.error;
        std::fprintf(stderr, "quarvel-convert: %s\n\n%s", reason.toLocal8Bit().constData(),
            batchUsage().toLocal8Bit().constData());
        return ExitUsage;
    }

    BatchHost host({}, options.outputFolder);
    collectDocuments(options.inputs, host, host.errorReporter());
    ConversionRun run(host);
    QTimer watch;
    stopRunOnInterrupt(run, watch);
    run.run();

    if (interrupted)
        return ExitInterrupted;
    if (run.outcome().total() == 0)
        return ExitUsage;
    return run.outcome().allConverted() ? ExitConverted : ExitSomeFailed;
}

#pragma once

#include "base/settings.h"
#include "book/bookformat.h"
#include "convert/itemreport.h"
#include "platform/yield.h"

#include <QSize>
#include <QString>

class ErrorReporter;
class ProgressBar;
class RunOutcome;

// Where the results of a run go, as the host's controls say at the moment.
struct Destination {
    enum class Rule {
        IntoFolder, // "Save results to this folder:"
        BesideSource, // "Save results in folder of original file"
        Unchosen, // neither: no item can be written
    };
    Rule rule = Rule::Unchosen;
    // The chosen folder exactly as typed; checked once per run unless the
    // results go beside their sources.
    QString folder;
};

// What kind of book the run makes. The defaults are the classic MOBI with
// pages as large as the format allows and their margins kept.
struct BookOptions {
    BookFormat format = BookFormat::Mobi;
    // The e-reader screen every page is fitted to; empty for no fitting.
    QSize screen;
    bool trimMargins = false;
    // A two-page scan becomes its two pages.
    bool splitSpreads = false;
    // Pages without a text layer get the words Tesseract reads off them, in
    // a book that carries words (EPUB, AZW3).
    bool recogniseText = false;
    // Tesseract's names of the languages to read, "+" between them
    // (convert/ocrlanguages.h); empty: the document's language, else English.
    QString ocrLanguages {};
    // The x-height of the book's pages relative to the page fitted to the
    // screen (convert/typesizes.h); 0 keeps the pages as scanned.
    double typeScale = 0;
};

// What a conversion run needs from the place it runs in: the main window, or
// the batch command on a terminal. The run reads the documents and the
// destination afresh for every item, so a host answers with its current
// state each time.
class ConversionHost {
public:
    virtual ~ConversionHost() = default;

    // The queue of documents, addressed by position 1 to documentCount().
    virtual int documentCount() const = 0;
    // Raises RuntimeError 9 (subscript out of range) outside that range.
    virtual QString document(int position) const = 0;
    virtual Destination destination() const = 0;
    // Read once at the start of a run.
    virtual BookOptions bookOptions() const { return {}; }
    // How long a tool may hang before it is ended (Settings::StallSeconds);
    // read once at the start of a run.
    virtual int stallSeconds() const { return Settings::StallSeconds.defaultValue(); }
    // How long a tool may go without a line of progress, however busy,
    // before it is ended (Settings::ProgressLimitSeconds); read once at the
    // start of a run.
    virtual int progressLimitSeconds() const { return Settings::ProgressLimitSeconds.defaultValue(); }
    // Whether failure reasons also quote the DjVu decoder's own words, for a
    // user who asked for detail; read once at the start of a run.
    virtual bool decoderWords() const { return false; }
    // Whether the program was told to stop (a Ctrl-C at a terminal) before
    // the run heard of it: the signal reaches the tools of the same process
    // group at once, and their ends must count as the stop, not as failures.
    virtual bool stopRequested() const { return false; }

    // The bar the run drives: its value, and its texts of waiting and working.
    virtual ProgressBar &progressBar() = 0;
    // True from the start of the work until its end; set again for every item.
    virtual void setBusy(bool busy) = 0;

    // "No files added." and the other plain messages of a run.
    virtual void showMessage(const QString &text) = 0;
    // The end of a run that reached its items: "Done." and what came of them.
    virtual void showOutcome(const RunOutcome &outcome) = 0;
    // The error report of the run's numbered steps.
    virtual ErrorReporter &errorReporter() = 0;

    // Each item as it goes, for hosts that show it. position is where the
    // item stood in the queue when it started.
    virtual void itemStarted(int /*position*/, const QString & /*source*/) { }
    virtual void itemProgress(const ItemProgress & /*progress*/) { }
    virtual void itemFinished(const ItemReport & /*report*/) { }

    // Lets the host's other handlers run in the middle of the work.
    virtual void yield() { yieldToEventLoop(); }
};

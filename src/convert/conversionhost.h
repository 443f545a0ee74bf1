#pragma once

#include "platform/yield.h"

#include <QString>

class Dialogs;
class ErrorReporter;
class FileList;
class ProgressBar;
class WindowPointer;

// What a conversion run needs from the place it runs in: the main window, or
// the batch command on a terminal. The run reads the list and the destination
// afresh for every item, so a host answers with its current state each time.
class ConversionHost {
public:
    virtual ~ConversionHost() = default;

    // The queue of documents (ListView1 in the window).
    virtual FileList &fileList() = 0;

    // Option1, "Save results to this folder:".
    virtual bool isOption1Selected() const = 0;
    // Option2, "Save results in folder of original file".
    virtual bool isOption2Selected() const = 0;
    // The text of Text1, the chosen output folder, exactly as typed.
    virtual QString outputFolderText() const = 0;

    // ProgressBar1.
    virtual ProgressBar &progressBar() = 0;
    // The window's mouse pointer; the hourglass marks the run.
    virtual WindowPointer &windowPointer() = 0;
    // Messages ("No files added.", "Done.") and, through the reporter, the
    // error report of the run's numbered steps.
    virtual Dialogs &dialogs() = 0;
    virtual ErrorReporter &errorReporter() = 0;

    // Lets the host's other handlers run in the middle of the work.
    virtual void yield() { yieldToEventLoop(); }
};

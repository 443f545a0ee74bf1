#pragma once

#include "convert/runoutcome.h"

#include <QSet>
#include <QString>
#include <QStringList>

class ConversionHost;
class ErrorTrap;
class ToolSource;

// The "Start Converting" run: deploys the tool set into the work folder, turns
// every listed DjVu file into a MOBI file through the three tools, removes the
// tool set again and ends with "Done.". One object serves the host's whole life.
class ConversionRun {
public:
    explicit ConversionRun(ConversionHost &host);
    ConversionRun(ConversionHost &host, const ToolSource &tools);

    // PushButton2_Click. Does nothing while a run is under way.
    void run();

    // True from the start of a run until its end (the Converting flag).
    bool isConverting() const { return m_converting; }

    // Asks a run under way to stop: the running tool is ended, no further
    // item starts, and the run removes its tool set and intermediates before
    // it returns, without a closing message. Used when the window closes.
    void cancel();

    // What the last finished run achieved.
    const RunOutcome &outcome() const { return m_outcome; }

private:
    // The paths of one item, derived afresh for each.
    struct Item {
        QString source;
        QString output;
        QString result; // the new MOBI's temporary name beside the output
        QString pdf;
        QString tiff;
    };

    bool inputsAccepted(ErrorTrap &trap);
    void convertItem(ErrorTrap &trap, int position);
    bool readItem(ErrorTrap &trap, int position, Item &item);
    void runTools(ErrorTrap &trap, const Item &item);
    void runTool(ErrorTrap &trap, int line, const QString &program, const QStringList &arguments);
    void waitForImageConverter(ErrorTrap &trap);
    void finishItem(ErrorTrap &trap, const Item &item);
    QString freeOutputPath(const QString &outputPath) const;
    void finish(ErrorTrap &trap);

    ConversionHost &m_host;
    const ToolSource &m_tools;
    bool m_converting = false;
    bool m_cancelled = false;
    QString m_workFolder;
    RunOutcome m_outcome;
    QSet<QString> m_writtenOutputs; // output paths this run has produced
};

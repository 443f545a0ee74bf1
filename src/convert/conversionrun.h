#pragma once

#include "book/calibrebook.h"
#include "convert/conversionhost.h"
#include "convert/itemreport.h"
#include "convert/runoutcome.h"
#include "platform/result.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

struct BookInfo;
class ConversionHost;
class ErrorTrap;
class RunFolder;
class ToolListener;
class ToolSource;

// Checks a finished book against its source: done when it holds every page,
// otherwise the reason ("the book lost pages (37 of 40)").
using BookCheck = std::function<Result<>(const QString &bookPath, BookFormat format, int expectedPages)>;

// Rewrites the book calibre made once (book/calibrebook.h): the pictures made
// for the book in, what calibre made up out; done or why not.
using CalibreBookFinish
    = std::function<Result<>(const QString &bookPath, BookFormat format, const CalibreBookChanges &changes)>;

// The "Start Converting" run: makes a private run folder in the work folder,
// deploys the tool set there, turns every listed DjVu file into a book of the
// chosen format (MOBI or AZW3 through the tools and calibre, EPUB by the
// image converter alone), copies each verified book into its destination,
// removes the run folder and ends with "Done." and what came of every file.
// One object serves the host's whole life.
class ConversionRun {
public:
    explicit ConversionRun(ConversionHost &host);
    // finishBook unset: the book's own records are rewritten.
    ConversionRun(
        ConversionHost &host, const ToolSource &tools, BookCheck bookCheck, CalibreBookFinish finishBook = {});
    ~ConversionRun();

    // PushButton2_Click. Does nothing while a run is under way.
    void run();

    // True from the start of a run until its end (the Converting flag).
    bool isConverting() const { return m_converting; }

    // Asks a run under way to stop: the running tool is ended, no further
    // item starts, what the current item made goes with the run folder, and
    // the run ends with a message saying so.
    void stop();
    // The same without the closing message, for a window that is closing.
    void cancel();

    // What the last finished run achieved.
    const RunOutcome &outcome() const { return m_outcome; }

private:
    // The paths of one item, derived afresh for each.
    struct Item {
        int position = 0;
        QString source;
        QString output;
        QString tiff;
        QString pdf;
        QString info; // what the image converter found besides the pages
        QString tocPdf; // the PDF with the document's outline
        QString cover; // the first page as a picture
        QString pictures; // a folder: each page's picture for the book, "1.png", "2.jpg", ...
        QString book; // made inside the run folder, copied out when verified
        QList<int> damagedPages; // placeholders in the book, from 1
        QString damage; // why, in plain words
        QString note; // what else the user should know of the book
    };

    [[nodiscard]] bool inputsAccepted(ErrorTrap &trap);
    void prepareRunFolder(ErrorTrap &trap);
    void convertItem(ErrorTrap &trap, int position);
    [[nodiscard]] bool readItem(ErrorTrap &trap, int position, Item &item);
    Result<> checkItem(const Item &item) const;
    Result<> runTools(ErrorTrap &trap, Item &item);
    Result<QString> addOutline(ErrorTrap &trap, const Item &item, const BookInfo &info);
    Result<> finishBook(const Item &item, int pageCount, CalibreBookChanges changes) const;
    Result<> checkBook(Item &item, const ToolListener &images) const;
    bool hasTool(int resourceId) const;
    Result<> runTool(
        ErrorTrap &trap, int line, const QString &program, const QStringList &arguments, ToolListener &listener);
    void waitForImageConverter(ErrorTrap &trap);
    void finishItem(const Item &item, ItemReport::State state, const QString &reason);
    QString freeOutputPath(const QString &outputPath) const;
    // The result's extension with its dot: ".mobi", ".azw3", ".epub".
    QString extension() const;
    void finish(ErrorTrap &trap);
    // Stops the run when the host was told to stop; true once it is stopping.
    bool stopHeard();

    ConversionHost &m_host;
    const ToolSource &m_tools;
    BookCheck m_bookCheck;
    CalibreBookFinish m_finishBook;
    bool m_converting = false;
    bool m_cancelled = false;
    bool m_quiet = false;
    QString m_workFolder; // where the run folder is made
    std::unique_ptr<RunFolder> m_runFolder;
    QString m_setupProblem; // why no item can be converted in this run
    BookOptions m_options; // read at the start of each run
    int m_itemSerial = 0;
    qint64 m_runStartNs = 0; // books found older than this may be replaced
    std::chrono::milliseconds m_stallLimit {};
    std::chrono::milliseconds m_progressLimit {};
    bool m_decoderWords = false; // failure reasons quote the decoder's words
    RunOutcome m_outcome;
    QSet<QString> m_takenOutputs; // output paths the items of this run have taken
};

#pragma once

#include "batch/runobserver.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdio>
#include <optional>

// The line protocol a child process of --jobs writes on its standard output
// for its parent (option --report-protocol). One event a line, ended by
// "\n"; fields separated by single spaces; every field percent-encoded UTF-8
// (RFC 3986 unreserved characters stay as they are), so no path or reason can
// break a line or a field. The first field names the event:
//
//   started  POSITION SOURCE
//   progress POSITION pages|pdf|book DONE TOTAL
//   finished POSITION converted|failed|stopped SOURCE OUTPUT REASON [DAMAGED DAMAGE [NOTE]]
//            DAMAGED: the pages of a converted book that could not be read,
//            "3,7"; DAMAGE: why, in plain words (both only when there are,
//            or empty before a NOTE); NOTE: what else the user should know
//            of the book (only when there is something)
//   message  TEXT       a run message that concerns no item
//   error    TEXT       an error report of a numbered step
//
// POSITION counts from 1 in the child's own list of documents. A reader
// ignores lines it does not know, so events can be added later.
namespace ReportProtocol {

struct Event {
    enum class Kind { Started, Progress, Finished, Message, Error };
    Kind kind = Kind::Message;
    int position = 0;
    QString source; // Started
    ItemProgress progress; // Progress
    ItemReport report; // Finished
    QString text; // Message, Error
};

QByteArray started(int position, const QString &source);
QByteArray progress(int position, const ItemProgress &progress);
QByteArray finished(int position, const ItemReport &report);
QByteArray message(const QString &text);
QByteArray error(const QString &text);

// One line without its "\n"; nothing when it is not a known event.
std::optional<Event> parse(QByteArrayView line);

} // namespace ReportProtocol

// Writes every event of the run as a protocol line and flushes it at once,
// so the parent sees progress as it happens.
class ProtocolWriter : public RunObserver {
public:
    explicit ProtocolWriter(std::FILE *stream);

    void itemStarted(int position, const QString &source) override;
    void itemProgress(int position, const ItemProgress &progress) override;
    void itemFinished(int position, const ItemReport &report) override;
    void runMessage(const QString &text) override;
    void errorReport(const QString &text) override;

private:
    void write(const QByteArray &line);

    std::FILE *m_stream;
};

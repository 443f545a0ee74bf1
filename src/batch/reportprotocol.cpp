/*
 * Builds and reads the text lines of the report protocol. Each builder percent-encodes its text
 * fields, joins all fields with single spaces and ends the line with "\n". parse splits a line
 * back on spaces, checks its kind and field count, and decodes each field. ProtocolWriter is a
 * RunObserver that turns each callback into one such line and writes it to its stream.
 */
#include "batch/reportprotocol.h"

#include <QList>
#include <QStringList>

namespace ReportProtocol {

namespace {

    QByteArray field(const QString &text)
    {
        // Percent-encoding turns spaces and line breaks into escapes, so an encoded field can
        // never hold a separator or end the line. An empty text gives an empty field, which parse
        // still counts as a field.
        return text.toUtf8().toPercentEncoding();
    }

    QByteArray line(std::initializer_list<QByteArray> fields)
    {
        QByteArray joined;
        // A space goes only between fields. For example, {"message", ""} gives "message \n", which
        // splits back into two fields, the second one empty.
        for (const QByteArray &part : fields) {
            if (!joined.isEmpty())
                joined += ' ';
            joined += part;
        }
        return joined + '\n';
    }

    QByteArray number(int value)
    {
        return QByteArray::number(value);
    }

    // stageOf compares against these same names, so writing a stage and reading it back use one
    // table.
    const char *stageName(ItemProgress::Stage stage)
    {
        switch (stage) {
        case ItemProgress::Stage::Pages:
            return "pages";
        case ItemProgress::Stage::Recognising:
            return "recognising";
        case ItemProgress::Stage::Pdf:
            return "pdf";
        case ItemProgress::Stage::Book:
            return "book";
        }
        // Reached only for a value outside the enum, which is then written as the first stage.
        return "pages";
    }

    const char *stateName(ItemReport::State state)
    {
        switch (state) {
        case ItemReport::State::Converted:
            return "converted";
        case ItemReport::State::Failed:
            return "failed";
        case ItemReport::State::Stopped:
            return "stopped";
        }
        // Reached only for a value outside the enum, which is then written as a failure.
        return "failed";
    }

    // An unknown name gives nothing, and parse then rejects the whole line.
    std::optional<ItemProgress::Stage> stageOf(QByteArrayView name)
    {
        for (const ItemProgress::Stage stage : { ItemProgress::Stage::Pages, ItemProgress::Stage::Recognising,
                 ItemProgress::Stage::Pdf, ItemProgress::Stage::Book }) {
            if (name == stageName(stage))
                return stage;
        }
        return std::nullopt;
    }

    std::optional<ItemReport::State> stateOf(QByteArrayView name)
    {
        for (const ItemReport::State state :
            { ItemReport::State::Converted, ItemReport::State::Failed, ItemReport::State::Stopped }) {
            if (name == stateName(state))
                return state;
        }
        return std::nullopt;
    }

    QString text(QByteArrayView encoded)
    {
        // Undoes field: the percent escapes are decoded first, then the bytes are read as UTF-8.
        return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toByteArray()));
    }

    std::optional<int> integer(QByteArrayView digits)
    {
        bool ok = false;
        // Empty or non-numeric digits leave ok false, so the caller gets nothing rather than 0.
        const int value = digits.toByteArray().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }

} // namespace

QByteArray started(int position, const QString &source)
{
    return line({ "started", number(position), field(source) });
}

QByteArray progress(int position, const ItemProgress &progress)
{
    return line(
        { "progress", number(position), stageName(progress.stage), number(progress.done), number(progress.total) });
}

QByteArray finished(int position, const ItemReport &report)
{
    // A plain finish has 6 fields, and the optional fields are added only when needed. Damaged
    // pages without a note give 8 fields, and a note gives 9, with the page and damage fields
    // possibly empty.
    if (report.damagedPages.isEmpty() && report.note.isEmpty()) {
        return line({ "finished", number(position), stateName(report.state), field(report.source), field(report.output),
            field(report.reason) });
    }
    QStringList pages;
    // Pages {3, 7} become "3,7", which field encodes as "3%2C7".
    for (const int page : report.damagedPages)
        pages << QString::number(page);
    if (report.note.isEmpty()) {
        return line({ "finished", number(position), stateName(report.state), field(report.source), field(report.output),
            field(report.reason), field(pages.join(u',')), field(report.damage) });
    }
    return line({ "finished", number(position), stateName(report.state), field(report.source), field(report.output),
        field(report.reason), field(pages.join(u',')), field(report.damage), field(report.note) });
}

QByteArray message(const QString &text)
{
    return line({ "message", field(text) });
}

QByteArray error(const QString &text)
{
    return line({ "error", field(text) });
}

std::optional<Event> parse(QByteArrayView line)
{
    // split keeps empty fields: an empty output or reason is a field too.
    const QList<QByteArray> fields = line.toByteArray().split(' ');
    const QByteArray &kind = fields.first();
    Event event;
    // Message and error lines carry no position, so they are matched before field 1 is read as
    // one.
    if ((kind == "message" || kind == "error") && fields.size() == 2) {
        event.kind = kind == "message" ? Event::Kind::Message : Event::Kind::Error;
        event.text = text(fields.at(1));
        return event;
    }
    if (fields.size() < 2)
        return std::nullopt;
    const std::optional<int> position = integer(fields.at(1));
    // Positions count from 1, so a zero, a negative number or a non-number rejects the line.
    if (!position || *position < 1)
        return std::nullopt;
    event.position = *position;
    if (kind == "started" && fields.size() == 3) {
        event.kind = Event::Kind::Started;
        event.source = text(fields.at(2));
        return event;
    }
    if (kind == "progress" && fields.size() == 5) {
        const std::optional<ItemProgress::Stage> stage = stageOf(fields.at(2));
        const std::optional<int> done = integer(fields.at(3));
        const std::optional<int> total = integer(fields.at(4));
        if (!stage || !done || !total)
            return std::nullopt;
        event.kind = Event::Kind::Progress;
        event.progress = { *stage, *done, *total };
        return event;
    }
    // Only 6, 8 or 9 fields are valid; 7 would be a page list without its damage field.
    if (kind == "finished" && fields.size() >= 6 && fields.size() <= 9 && fields.size() != 7) {
        const std::optional<ItemReport::State> state = stateOf(fields.at(2));
        if (!state)
            return std::nullopt;
        event.kind = Event::Kind::Finished;
        event.report = {
            .state = *state, .source = text(fields.at(3)), .output = text(fields.at(4)), .reason = text(fields.at(5))
        };
        if (fields.size() >= 8) {
            // Empty parts are skipped, so an empty page field yields no pages. Every listed page
            // must be a whole number of at least 1, or the whole line is rejected.
            for (const QString &page : text(fields.at(6)).split(u',', Qt::SkipEmptyParts)) {
                const std::optional<int> number = integer(page.toLatin1());
                if (!number || *number < 1)
                    return std::nullopt;
                event.report.damagedPages.append(*number);
            }
            event.report.damage = text(fields.at(7));
        }
        if (fields.size() == 9)
            event.report.note = text(fields.at(8));
        return event;
    }
    // Unknown kinds and wrong field counts end here, and the reader skips the line.
    return std::nullopt;
}

} // namespace ReportProtocol

ProtocolWriter::ProtocolWriter(std::FILE *stream)
    : m_stream(stream)
{
}

void ProtocolWriter::itemStarted(int position, const QString &source)
{
    write(ReportProtocol::started(position, source));
}

void ProtocolWriter::itemProgress(int position, const ItemProgress &progress)
{
    write(ReportProtocol::progress(position, progress));
}

void ProtocolWriter::itemFinished(int position, const ItemReport &report)
{
    write(ReportProtocol::finished(position, report));
}

void ProtocolWriter::runMessage(const QString &text)
{
    write(ReportProtocol::message(text));
}

void ProtocolWriter::errorReport(const QString &text)
{
    write(ReportProtocol::error(text));
}

void ProtocolWriter::write(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), m_stream);
    // Flushing after every line lets the parent read each event as soon as it happens.
    std::fflush(m_stream);
}

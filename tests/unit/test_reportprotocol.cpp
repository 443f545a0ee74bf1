/*
 * Checks that each line ReportProtocol builds for started, progress, finished, message and error
 * events parses back into the same fields, even when paths and reasons hold spaces, line breaks,
 * percent signs and non-ASCII text. The data-driven pair works in two steps: each _data row builds
 * a line with a ReportProtocol builder and records the kind, position, text and detail expected
 * back, and eventsSurviveTheLine strips the newline and parses it. Further tests round-trip
 * damaged pages and notes on a finished report. The last pair shows that malformed lines parse to
 * no event at all.
 */
#include "batch/reportprotocol.h"

#include <QtTest>

// The lines a child of --jobs writes and its parent reads.
class ReportProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventsSurviveTheLine_data();
    void eventsSurviveTheLine();
    void damagedPagesSurviveTheLine();
    void notesSurviveTheLine();
    void strangeLinesAreIgnored_data();
    void strangeLinesAreIgnored();
};

namespace {

// Spaces, line breaks, percent signs, non-ASCII and an empty field: nothing
// in a path or a reason may break a line or shift a field.
const QString Awkward = QStringLiteral("/lib/two  words\n100% caf\u00e9 \u00d7 %20.djvu");

// The builders end each line with one newline, and parse is given the line without it; a line that
// has no trailing newline is returned unchanged.
QByteArray withoutNewline(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    return line;
}

} // namespace

void ReportProtocolTest::eventsSurviveTheLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text"); // source, reason, or message text
    QTest::addColumn<int>("detail"); // stage, or state
    using Kind = ReportProtocol::Event::Kind;

    // For a started event the text column is the source path, and detail is unused, so it is 0.
    QTest::newRow("started") << ReportProtocol::started(3, Awkward) << int(Kind::Started) << 3 << Awkward << 0;
    // For progress rows the text column is what the parsed progress's text() gives: the Pages
    // stage with 12 of 37 reads "page 12 of 37", while the Book stage with 34 of 100 is shown as a
    // percentage.
    QTest::newRow("progress pages") << ReportProtocol::progress(2, { ItemProgress::Stage::Pages, 12, 37 })
                                    << int(Kind::Progress) << 2 << QStringLiteral("page 12 of 37")
                                    << int(ItemProgress::Stage::Pages);
    QTest::newRow("progress recognising")
        << ReportProtocol::progress(2, { ItemProgress::Stage::Recognising, 13, 37 }) << int(Kind::Progress) << 2
        << QStringLiteral("recognising page 13 of 37") << int(ItemProgress::Stage::Recognising);
    QTest::newRow("progress book") << ReportProtocol::progress(1, { ItemProgress::Stage::Book, 34, 100 })
                                   << int(Kind::Progress) << 1 << QStringLiteral("writing the book (34%)")
                                   << int(ItemProgress::Stage::Book);
    // For finished rows the text column is the expected reason. Only the Failed row sets one, so
    // Converted and Stopped expect an empty reason.
    QTest::newRow("converted") << ReportProtocol::finished(
        4, { .state = ItemReport::State::Converted, .source = Awkward, .output = Awkward })
                               << int(Kind::Finished) << 4 << QString() << int(ItemReport::State::Converted);
    QTest::newRow("failed") << ReportProtocol::finished(
        5, { .state = ItemReport::State::Failed, .source = Awkward, .reason = Awkward })
                            << int(Kind::Finished) << 5 << Awkward << int(ItemReport::State::Failed);
    QTest::newRow("stopped") << ReportProtocol::finished(1, { .state = ItemReport::State::Stopped, .source = Awkward })
                             << int(Kind::Finished) << 1 << QString() << int(ItemReport::State::Stopped);
    QTest::newRow("message") << ReportProtocol::message(Awkward) << int(Kind::Message) << 0 << Awkward << 0;
    // A message with no text must still parse, and come back as an empty string rather than be
    // dropped.
    QTest::newRow("empty message") << ReportProtocol::message({}) << int(Kind::Message) << 0 << QString() << 0;
    QTest::newRow("error") << ReportProtocol::error(Awkward) << int(Kind::Error) << 0 << Awkward << 0;
}

void ReportProtocolTest::eventsSurviveTheLine()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(int, detail);

    // Awkward contains a raw line break, so exactly one newline in the built line shows that the
    // break inside the field was encoded.
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    const std::optional<ReportProtocol::Event> event = ReportProtocol::parse(withoutNewline(line));
    QVERIFY(event);
    QCOMPARE(int(event->kind), kind);
    QCOMPARE(event->position, position);
    // Each kind compares only the fields it carries; position is checked for all kinds above.
    switch (event->kind) {
    case ReportProtocol::Event::Kind::Started:
        QCOMPARE(event->source, text);
        break;
    case ReportProtocol::Event::Kind::Progress:
        QCOMPARE(event->progress.text(), text);
        QCOMPARE(int(event->progress.stage), detail);
        break;
    case ReportProtocol::Event::Kind::Finished:
        QCOMPARE(int(event->report.state), detail);
        QCOMPARE(event->report.source, Awkward);
        // Only a Converted report carries an output path; every other state must come back with an
        // empty output.
        QCOMPARE(event->report.output, detail == int(ItemReport::State::Converted) ? Awkward : QString());
        QCOMPARE(event->report.reason, text);
        break;
    case ReportProtocol::Event::Kind::Message:
    case ReportProtocol::Event::Kind::Error:
        QCOMPARE(event->text, text);
        break;
    }
}

// A book with placeholder pages stays one in the parent, with its pages
// and reasons.
void ReportProtocolTest::damagedPagesSurviveTheLine()
{
    ItemReport report { .state = ItemReport::State::Converted, .source = Awkward, .output = Awkward };
    report.damagedPages = { 3, 49, 50 };
    report.damage = Awkward;
    const std::optional<ReportProtocol::Event> event
        = ReportProtocol::parse(withoutNewline(ReportProtocol::finished(2, report)));
    QVERIFY(event);
    QVERIFY(event->report.isDamaged());
    QCOMPARE(event->report.damagedPages, report.damagedPages);
    QCOMPARE(event->report.damage, Awkward);
    QCOMPARE(event->report.output, Awkward);
    // damageText joins the pages with commas and "and" before the last one, so {3, 49, 50} reads
    // "pages 3, 49 and 50", followed by the damage reason.
    QCOMPARE(event->report.damageText(), QStringLiteral("pages 3, 49 and 50 could not be read: ") + Awkward);
}

// What the run says of a converted book reaches the parent too, with or
// without damaged pages.
void ReportProtocolTest::notesSurviveTheLine()
{
    ItemReport report { .state = ItemReport::State::Converted, .source = Awkward, .output = Awkward, .note = Awkward };
    // The note must survive both with no damaged pages (empty damage) and with page 3 damaged
    // (Awkward damage).
    for (const QList<int> &damaged : { QList<int>(), QList<int> { 3 } }) {
        report.damagedPages = damaged;
        report.damage = damaged.isEmpty() ? QString() : Awkward;
        const std::optional<ReportProtocol::Event> event
            = ReportProtocol::parse(withoutNewline(ReportProtocol::finished(2, report)));
        QVERIFY(event);
        QCOMPARE(event->report.note, Awkward);
        QCOMPARE(event->report.damagedPages, damaged);
        QCOMPARE(event->report.damage, report.damage);
        QCOMPARE(event->report.output, Awkward);
    }
}

void ReportProtocolTest::strangeLinesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unknown event") << QByteArray("paused 1");
    QTest::newRow("a library's warning") << QByteArray("QObject: Cannot create children");
    QTest::newRow("no position") << QByteArray("started");
    // Positions start at 1, so a zero position is rejected like a missing one.
    QTest::newRow("position zero") << QByteArray("started 0 %2Fa.djvu");
    QTest::newRow("position not a number") << QByteArray("started one %2Fa.djvu");
    // Fields are separated by single spaces, and an empty field shows as two spaces in a row, as
    // in the unknown-state row. A finished line that stops after source and output is therefore
    // one field short.
    QTest::newRow("field missing") << QByteArray("finished 1 converted %2Fa.djvu %2Fa.mobi");
    QTest::newRow("field too many") << QByteArray("started 1 %2Fa.djvu extra");
    QTest::newRow("unknown state") << QByteArray("finished 1 lost %2Fa.djvu  ");
    QTest::newRow("unknown stage") << QByteArray("progress 1 ocr 1 2");
    QTest::newRow("progress not numbers") << QByteArray("progress 1 pages one two");
    // Damaged pages must be numbers and must come with a reason; either fault rejects the whole
    // line.
    QTest::newRow("damaged pages not numbers") << QByteArray("finished 1 converted %2Fa.djvu %2Fa.mobi  three why");
    QTest::newRow("damaged pages without reason") << QByteArray("finished 1 converted %2Fa.djvu %2Fa.mobi  3");
}

void ReportProtocolTest::strangeLinesAreIgnored()
{
    QFETCH(QByteArray, line);
    // Every malformed line must yield an empty optional rather than a partly filled event.
    QVERIFY(!ReportProtocol::parse(line));
}

QTEST_GUILESS_MAIN(ReportProtocolTest)
#include "test_reportprotocol.moc"

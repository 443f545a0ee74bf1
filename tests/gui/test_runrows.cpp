#include "app/ui/runrows.h"
#include "convert/itemreport.h"
#include "input/ui/filelistview.h"

#include <QTest>

// The rows' marks through a run, while the user drags rows about, removes
// them or adds more.
class RunRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void eachRowGoesFromWaitingToItsEnd();
    void damagedBookHasAMarkOfItsOwn();
    void aBooksNoteIsInItsTooltip();
    void stateTravelsWithItsPathWhenRowsAreDragged();
    void startedItemIsFoundWhereItWasDragged();
    void removedCurrentRowIsForgotten();
    void rowsAddedDuringTheRunAreNoPartOfIt();

private:
    void fill(const QStringList &texts);
    QList<RowState> states() const;
    QTreeWidgetItem *row(int index) const { return m_view->topLevelItem(index); }
    // A drag of row from to row to with the mouse, which exchanges their paths.
    void drag(int from, int to);

    std::unique_ptr<FileListView> m_view;
    std::unique_ptr<RunRows> m_rows;
};

void RunRowsTest::init()
{
    m_view = std::make_unique<FileListView>();
    m_view->resize(300, 200);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_rows = std::make_unique<RunRows>(*m_view);
}

void RunRowsTest::cleanup()
{
    m_rows.reset();
    m_view.reset();
}

void RunRowsTest::fill(const QStringList &texts)
{
    for (const QString &text : texts)
        m_view->append(text);
}

QList<RowState> RunRowsTest::states() const
{
    QList<RowState> result;
    for (int i = 0; i < m_view->topLevelItemCount(); ++i)
        result << RunRows::stateOf(row(i));
    return result;
}

void RunRowsTest::drag(int from, int to)
{
    const auto centre = [this](int index) { return m_view->visualItemRect(row(index)).center(); };
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, centre(from));
    QTest::mouseMove(m_view->viewport(), centre(to));
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, centre(to));
}

void RunRowsTest::eachRowGoesFromWaitingToItsEnd()
{
    fill({ "/a.djvu", "/b.djvu", "/c.djvu", "/d.djvu" });
    QCOMPARE(states(), QList<RowState>(4, RowState::None));
    QVERIFY(row(0)->icon(0).isNull());

    m_rows->begin();
    QCOMPARE(states(), QList<RowState>(4, RowState::Waiting));
    QCOMPARE(row(3)->toolTip(0), QStringLiteral("Waiting"));

    m_rows->started(1, "/a.djvu");
    m_rows->progressed({ ItemProgress::Stage::Pages, 3, 10 });
    QCOMPARE(RunRows::stateOf(row(0)), RowState::Converting);
    QCOMPARE(row(0)->toolTip(0), QStringLiteral("Converting: page 3 of 10"));
    m_rows->finished({ .state = ItemReport::State::Converted, .source = "/a.djvu", .output = "/out/a.mobi" });
    m_rows->started(2, "/b.djvu");
    m_rows->finished({ .state = ItemReport::State::Failed,
        .source = "/b.djvu",
        .output = "/out/b.mobi",
        .reason = "it is not a DjVu document" });
    m_rows->started(3, "/c.djvu");
    m_rows->finished({ .state = ItemReport::State::Stopped, .source = "/c.djvu", .output = "/out/c.mobi" });
    m_rows->end();

    QCOMPARE(states(), QList<RowState>({ RowState::Converted, RowState::Failed, RowState::Stopped, RowState::None }));
    QCOMPARE(row(0)->toolTip(0), QStringLiteral("Converted: /out/a.mobi"));
    QCOMPARE(row(1)->toolTip(0), QStringLiteral("Failed: it is not a DjVu document"));
    QCOMPARE(RunRows::bookOf(row(0)), QStringLiteral("/out/a.mobi"));
    QCOMPARE(RunRows::bookOf(row(1)), QString());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!row(i)->icon(0).isNull());
    // Rows the run never came to go back to no mark at all.
    QVERIFY(row(3)->icon(0).isNull());
    QVERIFY(row(3)->toolTip(0).isEmpty());
    QCOMPARE(m_view->itemText(1), QStringLiteral("/a.djvu"));
}

// What the run has to say of a converted book (calibre's pictures kept) is
// in its row's details, whole or damaged.
void RunRowsTest::aBooksNoteIsInItsTooltip()
{
    fill({ "/a.djvu", "/b.djvu" });
    const QString note = QStringLiteral("the book keeps calibre's page pictures: page 1 is 600x800 pixels");
    m_rows->begin();
    m_rows->started(1, "/a.djvu");
    m_rows->finished(
        { .state = ItemReport::State::Converted, .source = "/a.djvu", .output = "/out/a.mobi", .note = note });
    m_rows->started(2, "/b.djvu");
    ItemReport damaged { .state = ItemReport::State::Converted, .source = "/b.djvu", .output = "/out/b.mobi" };
    damaged.damagedPages = { 3 };
    damaged.damage = QStringLiteral("page 3 is damaged");
    damaged.note = note;
    m_rows->finished(damaged);
    m_rows->end();

    QCOMPARE(states(), QList<RowState>({ RowState::Converted, RowState::Damaged }));
    QCOMPARE(row(0)->toolTip(0), "Converted: /out/a.mobi\n" + note);
    QCOMPARE(row(1)->toolTip(0),
        "Converted with damaged pages: /out/b.mobi\npage 3 could not be read: page 3 is damaged\n" + note);
}

// A book made with placeholder pages is a book, which the row opens, but
// its mark and tooltip tell it from a whole one and name the pages.
void RunRowsTest::damagedBookHasAMarkOfItsOwn()
{
    fill({ "/a.djvu", "/b.djvu" });
    m_rows->begin();
    m_rows->started(1, "/a.djvu");
    ItemReport report { .state = ItemReport::State::Converted, .source = "/a.djvu", .output = "/out/a.mobi" };
    report.damagedPages = { 3, 7, 8, 9 };
    report.damage = QStringLiteral("page 3 is damaged; the file is damaged from byte 81920");
    m_rows->finished(report);
    m_rows->started(2, "/b.djvu");
    m_rows->finished({ .state = ItemReport::State::Converted, .source = "/b.djvu", .output = "/out/b.mobi" });
    m_rows->end();

    QCOMPARE(states(), QList<RowState>({ RowState::Damaged, RowState::Converted }));
    QCOMPARE(row(0)->toolTip(0),
        QStringLiteral("Converted with damaged pages: /out/a.mobi\npages 3 and 7 to 9 could not be read: "
                       "page 3 is damaged; the file is damaged from byte 81920"));
    QCOMPARE(RunRows::bookOf(row(0)), QStringLiteral("/out/a.mobi"));
    QVERIFY(row(0)->icon(0).pixmap(16).toImage() != row(1)->icon(0).pixmap(16).toImage());
}

void RunRowsTest::stateTravelsWithItsPathWhenRowsAreDragged()
{
    fill({ "/a.djvu", "/b.djvu", "/c.djvu" });
    m_rows->begin();
    m_rows->started(1, "/a.djvu");
    m_rows->finished({ .state = ItemReport::State::Converted, .source = "/a.djvu", .output = "/out/a.mobi" });
    m_rows->started(2, "/b.djvu");

    drag(1, 2); // the converting path goes to the last row, the waiting one up
    QCOMPARE(m_view->itemText(2), QStringLiteral("/c.djvu"));
    QCOMPARE(m_view->itemText(3), QStringLiteral("/b.djvu"));
    QCOMPARE(states(), QList<RowState>({ RowState::Converted, RowState::Waiting, RowState::Converting }));

    m_rows->progressed({ ItemProgress::Stage::Pdf, 0, 0 });
    QCOMPARE(row(2)->toolTip(0), QStringLiteral("Converting: making the PDF"));
    QCOMPARE(row(1)->toolTip(0), QStringLiteral("Waiting"));
    m_rows->finished({ .state = ItemReport::State::Failed,
        .source = "/b.djvu",
        .output = "/out/b.mobi",
        .reason = "the PDF could not be made" });
    QCOMPARE(states(), QList<RowState>({ RowState::Converted, RowState::Waiting, RowState::Failed }));

    drag(0, 1); // a converted row keeps its book when dragged
    QCOMPARE(RunRows::bookOf(row(1)), QStringLiteral("/out/a.mobi"));
    QCOMPARE(m_view->itemText(2), QStringLiteral("/a.djvu"));
    QCOMPARE(RunRows::stateOf(row(0)), RowState::Waiting);
}

// The run read the path at its position and let the window in before it
// started: a drag in between moved the path to another row.
void RunRowsTest::startedItemIsFoundWhereItWasDragged()
{
    fill({ "/a.djvu", "/b.djvu", "/c.djvu" });
    m_rows->begin();
    drag(0, 2);
    m_rows->started(1, "/a.djvu");
    QCOMPARE(states(), QList<RowState>({ RowState::Waiting, RowState::Waiting, RowState::Converting }));
    QCOMPARE(m_view->itemText(3), QStringLiteral("/a.djvu"));
}

void RunRowsTest::removedCurrentRowIsForgotten()
{
    fill({ "/a.djvu", "/b.djvu", "/a.djvu" });
    m_rows->begin();
    m_rows->started(1, "/a.djvu");
    delete m_view->takeTopLevelItem(0);
    m_rows->progressed({ ItemProgress::Stage::Pages, 1, 2 });
    m_rows->finished({ .state = ItemReport::State::Converted, .source = "/a.djvu", .output = "/out/a.mobi" });
    // The other row of the same path is another item of the run.
    QCOMPARE(states(), QList<RowState>({ RowState::Waiting, RowState::Waiting }));
    QCOMPARE(row(1)->toolTip(0), QStringLiteral("Waiting"));
    m_rows->end();
    QCOMPARE(states(), QList<RowState>({ RowState::None, RowState::None }));
}

void RunRowsTest::rowsAddedDuringTheRunAreNoPartOfIt()
{
    fill({ "/a.djvu" });
    m_rows->begin();
    m_rows->started(1, "/a.djvu");
    fill({ "/late.djvu" });
    m_rows->finished({ .state = ItemReport::State::Converted, .source = "/a.djvu", .output = "/out/a.mobi" });
    m_rows->end();
    QCOMPARE(states(), QList<RowState>({ RowState::Converted, RowState::None }));

    // The next run marks every row again, from scratch.
    m_rows->begin();
    QCOMPARE(states(), QList<RowState>({ RowState::Waiting, RowState::Waiting }));
    QCOMPARE(RunRows::bookOf(row(0)), QString());
}

QTEST_MAIN(RunRowsTest)
#include "test_runrows.moc"

/*
 * Checks planBatch, which groups documents whose books would share a name, numbers the later ones
 * "name (n)" through plannedOutput, and, when asked to skip, leaves out groups whose books are all
 * newer than their sources. Before each test, init() makes a fresh temporary folder with
 * subfolders a, b and out, and makeFile sets modification times relative to one instant, m_now, so
 * that ages compare exactly. The tests check groups, skipped entries, documents() and the order
 * set by largestFirst against the same grouping.
 */
#include "batch/batchplan.h"

#include "support/filecontents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Which documents a batch converts together, and which it leaves out as up
// to date.
class BatchPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void documentsSharingABookNameGoTogether_data();
    void documentsSharingABookNameGoTogether();
    void plannedNamesFollowTheRun_data();
    void plannedNamesFollowTheRun();
    void onlyUpToDateBooksAreSkipped_data();
    void onlyUpToDateBooksAreSkipped();
    void aGroupIsSkippedOnlyAsAWhole();
    void largestGroupsGoFirst();

private:
    // Turns a relative name into a path inside the temporary root; every input and expectation is
    // built with it.
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    // A file whose modification time lies the given seconds before now.
    void makeFile(const QString &relative, int secondsAgo);

    // Replaced before each test, so no test sees another's files; the old folder is removed when
    // the pointer lets go of it.
    QScopedPointer<QTemporaryDir> m_root;
    // Taken once per test so that every file age counts back from the same instant.
    QDateTime m_now;
};

void BatchPlanTest::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    for (const char *folder : { "a", "b", "out" })
        QVERIFY(QDir(m_root->path()).mkpath(QLatin1String(folder)));
    m_now = QDateTime::currentDateTime();
}

void BatchPlanTest::makeFile(const QString &relative, int secondsAgo)
{
    // Writes first and only then sets the time, since writing would move the time forward again.
    QVERIFY(writeFile(path(relative), "x"));
    QFile file(path(relative));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(m_now.addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

void BatchPlanTest::documentsSharingABookNameGoTogether_data()
{
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<QList<int>>("groupSizes");

    const QStringList sameName { "a/book.djvu", "b/other.djvu", "b/book.djvu" };
    // Into one folder, the two book.djvu files would share "book.mobi" and form one group of 2,
    // listed first; beside their own sources they do not clash.
    QTest::newRow("same name into one folder") << sameName << true << QList<int> { 2, 1 };
    QTest::newRow("same name beside different sources") << sameName << false << QList<int> { 1, 1, 1 };
    // A capitalised extension and no extension still give the base name "book" in the same folder,
    // so all three share a group.
    QTest::newRow("same base name in one folder")
        << QStringList { "a/book.djvu", "a/book.DJVU", "a/book" } << false << QList<int> { 3 };
    QTest::newRow("all different") << QStringList { "a/one.djvu", "a/two.djvu" } << true << QList<int> { 1, 1 };
}

void BatchPlanTest::documentsSharingABookNameGoTogether()
{
    QFETCH(QStringList, documents);
    QFETCH(bool, intoFolder);
    QFETCH(QList<int>, groupSizes);
    QStringList paths;
    for (const QString &document : std::as_const(documents))
        paths << path(document);

    // An output folder ends in "/"; an empty one puts each book beside its source.
    const BatchPlan plan = planBatch(paths, intoFolder ? path("out/") : QString(), BookFormat::Mobi, false);

    QList<int> sizes;
    for (const QStringList &group : plan.groups)
        sizes << int(group.size());
    QCOMPARE(sizes, groupSizes);
    QVERIFY(plan.skipped.isEmpty());
    // Every document once, the first of each group where it was listed.
    const QStringList planned = plan.documents();
    QCOMPARE(planned.size(), paths.size());
    QCOMPARE(QSet<QString>(planned.cbegin(), planned.cend()), QSet<QString>(paths.cbegin(), paths.cend()));
    QCOMPARE(plan.groups.first().first(), paths.first());
}

void BatchPlanTest::plannedNamesFollowTheRun_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("intoFolder");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("output");
    QTest::newRow("beside") << "a/book.djvu" << false << int(BookFormat::Mobi) << 1 << "a/book.mobi";
    QTest::newRow("into folder") << "a/book.djvu" << true << int(BookFormat::Epub) << 1 << "out/book.epub";
    // The second document of a name gets " (2)" before the extension.
    QTest::newRow("second of a name") << "b/book.djvu" << true << int(BookFormat::Azw3) << 2 << "out/book (2).azw3";
    // Only the last extension is replaced, so "vol.1.djvu" keeps "vol.1".
    QTest::newRow("dots in the name") << "a/vol.1.djvu" << false << int(BookFormat::Epub) << 3 << "a/vol.1 (3).epub";
}

void BatchPlanTest::plannedNamesFollowTheRun()
{
    QFETCH(QString, source);
    QFETCH(bool, intoFolder);
    QFETCH(int, format);
    QFETCH(int, number);
    QFETCH(QString, output);
    QCOMPARE(plannedOutput(path(source), intoFolder ? path("out") + u'/' : QString(), BookFormat(format), number),
        path(output));
}

void BatchPlanTest::onlyUpToDateBooksAreSkipped_data()
{
    QTest::addColumn<int>("sourceAge"); // seconds
    QTest::addColumn<int>("bookAge"); // seconds; -1: no book
    QTest::addColumn<QString>("bookName");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("newer book") << 100 << 50 << "out/book.epub" << true;
    QTest::newRow("older book") << 50 << 100 << "out/book.epub" << false;
    // Equal times do not count: the book must be strictly newer than its source.
    QTest::newRow("same time") << 50 << 50 << "out/book.epub" << false;
    QTest::newRow("no book") << 50 << -1 << "out/book.epub" << false;
    // Only a book in the requested format counts, so an existing .mobi does not stop an epub run.
    QTest::newRow("book of another format") << 100 << 50 << "out/book.mobi" << false;
    // -2 puts a folder at the book's path, and a folder there does not count as a book.
    QTest::newRow("folder with the book's name") << 100 << -2 << "out/book.epub" << false;
}

void BatchPlanTest::onlyUpToDateBooksAreSkipped()
{
    QFETCH(int, sourceAge);
    QFETCH(int, bookAge);
    QFETCH(QString, bookName);
    QFETCH(bool, skipped);
    makeFile("a/book.djvu", sourceAge);
    if (bookAge >= 0)
        makeFile(bookName, bookAge);
    else if (bookAge == -2)
        QVERIFY(QDir().mkpath(path(bookName)));

    const BatchPlan plan = planBatch({ path("a/book.djvu") }, path("out/"), BookFormat::Epub, true);
    // With skipping off, the document is planned whatever already exists.
    const BatchPlan without = planBatch({ path("a/book.djvu") }, path("out/"), BookFormat::Epub, false);

    QCOMPARE(plan.skipped.size(), skipped ? 1 : 0);
    QCOMPARE(plan.groups.size(), skipped ? 0 : 1);
    if (skipped) {
        QCOMPARE(plan.skipped.first().source, path("a/book.djvu"));
        QCOMPARE(plan.skipped.first().output, path("out/book.epub"));
    }
    QCOMPARE(without.groups.size(), 1);
}

// "book (2).mobi" belongs to the second document only while the first is
// listed in the same run; a run shown the second alone would name its
// book "book.mobi" and replace the first one's.
void BatchPlanTest::aGroupIsSkippedOnlyAsAWhole()
{
    makeFile("a/book.djvu", 100);
    makeFile("b/book.djvu", 100);
    makeFile("out/book.mobi", 50);
    const QStringList documents { path("a/book.djvu"), path("b/book.djvu") };

    // Only "book.mobi" exists (newer); "book (2).mobi" is missing, so both documents stay together
    // in one group.
    const BatchPlan half = planBatch(documents, path("out/"), BookFormat::Mobi, true);
    QVERIFY(half.skipped.isEmpty());
    QCOMPARE(half.groups, QList<QStringList> { documents });

    // Once both books exist and are newer, the whole group moves to skipped, in group order.
    makeFile("out/book (2).mobi", 50);
    const BatchPlan whole = planBatch(documents, path("out/"), BookFormat::Mobi, true);
    QCOMPARE(whole.skipped.size(), 2);
    QCOMPARE(whole.skipped.at(1).output, path("out/book (2).mobi"));
    QVERIFY(whole.groups.isEmpty());
}

void BatchPlanTest::largestGroupsGoFirst()
{
    // Files get set sizes in bytes, because the order is decided by each group's total size.
    const auto make
        = [this](const QString &relative, int bytes) { QVERIFY(writeFile(path(relative), QByteArray(bytes, 'x'))); };
    make("a/small.djvu", 10);
    make("a/big.djvu", 300);
    make("a/middle.djvu", 100);
    make("b/small.djvu", 250); // with a/small.djvu: 260 bytes in one group
    make("b/equal.djvu", 100);
    // Sent to one folder, a/small.djvu and b/small.djvu share a book name and form one group of 10
    // + 250 = 260 bytes.
    BatchPlan plan = planBatch(
        { path("a/small.djvu"), path("a/big.djvu"), path("a/middle.djvu"), path("b/small.djvu"), path("b/equal.djvu") },
        path("out/"), BookFormat::Mobi, false);

    plan.largestFirst();

    // Groups ordered by total: big (300), then the two smalls (260), then middle and equal (100
    // each), which keep their listed order.
    QCOMPARE(plan.documents(),
        QStringList({ path("a/big.djvu"), path("a/small.djvu"), path("b/small.djvu"), path("a/middle.djvu"),
            path("b/equal.djvu") }));
}

QTEST_GUILESS_MAIN(BatchPlanTest)
#include "test_batchplan.moc"

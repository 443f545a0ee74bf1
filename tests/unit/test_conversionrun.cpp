#include "convert/conversionrun.h"
#include "convert/runoutcome.h"
#include "support/filecontents.h"
#include "support/conversionfakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString FolderMissing = QStringLiteral("Folder does not exist. Please select another folder.");

} // namespace

class TestConversionRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedInputsDeployNothing_data();
    void refusedInputsDeployNothing();
    void convertsEveryItemAndCleansUp();
    void toolsGetTheirCommandLines();
    void failedItemsAreNamedAndKeepOldResults();
    void sameOutputTwiceGetsANumber();
    void secondPressDuringARunDoesNothing();
    void itemsWithoutDestinationOrPositionAreSkipped();
    void cancelEndsTheToolAndCleansUp();
    void noSafeWorkFolderRunsNothing();
    void doneMessage_data();
    void doneMessage();

private:
    QString source(const QString &name, const QByteArray &contents = "pages");
    QStringList logLines() const;

    FakeToolSource m_tools;
    std::unique_ptr<QTemporaryDir> m_work, m_in, m_out;
    std::unique_ptr<FakeConversionHost> m_host;
    std::unique_ptr<ConversionRun> m_run;
};

void TestConversionRun::init()
{
    QVERIFY(m_tools.isValid());
    m_work = std::make_unique<QTemporaryDir>();
    m_in = std::make_unique<QTemporaryDir>();
    m_out = std::make_unique<QTemporaryDir>();
    qputenv("TEMP", QFile::encodeName(m_work->path()));
    qputenv("CONV_FAKE_LOG", QFile::encodeName(m_in->path() + QStringLiteral("/tools.log")));
    m_host = std::make_unique<FakeConversionHost>();
    m_host->folderText = m_out->path() + u'/';
    m_run = std::make_unique<ConversionRun>(*m_host, m_tools);
}

void TestConversionRun::cleanup()
{
    QVERIFY(!m_run->isConverting());
}

QString TestConversionRun::source(const QString &name, const QByteArray &contents)
{
    const QString path = m_in->path() + u'/' + name;
    QDir().mkpath(QFileInfo(path).path());
    writeFile(path, contents);
    m_host->list.items << path;
    return path;
}

QStringList TestConversionRun::logLines() const
{
    return QString::fromUtf8(readFile(m_in->path() + QStringLiteral("/tools.log"))).split(u'\n', Qt::SkipEmptyParts);
}

void TestConversionRun::refusedInputsDeployNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty list") << "empty"
                                << "No files added.";
    QTest::newRow("empty folder text") << "text-empty" << FolderMissing;
    QTest::newRow("missing folder") << "text-missing" << FolderMissing;
    QTest::newRow("folder text names a file") << "text-file" << FolderMissing;
}

void TestConversionRun::refusedInputsDeployNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    if (setup != QLatin1String("empty"))
        source(QStringLiteral("a.djvu"));
    if (setup == QLatin1String("text-empty"))
        m_host->folderText.clear();
    else if (setup == QLatin1String("text-missing"))
        m_host->folderText = m_out->path() + QStringLiteral("/missing/");
    else if (setup == QLatin1String("text-file"))
        m_host->folderText = m_in->path() + QStringLiteral("/a.djvu");

    m_run->run();

    QCOMPARE(m_host->dialogsState.messages, QStringList({ message }));
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
    QVERIFY(m_host->windowPointerState.history.isEmpty());
    QVERIFY(m_host->bar.values.isEmpty() && m_host->bar.texts.isEmpty());
}

void TestConversionRun::convertsEveryItemAndCleansUp()
{
    for (const char *name : { "one.djvu", "Vol.1.djvu", "sub/three.djv", "four" })
        source(QString::fromLatin1(name), name);

    m_run->run();

    QCOMPARE(m_host->dialogsState.messages, QStringList({ "Done." }));
    QCOMPARE(m_host->dialogsState.errorReports, QStringList());
    QCOMPARE(
        conversionTreeEntries(m_out->path()), QStringList({ "Vol.1.mobi", "four.mobi", "one.mobi", "three.mobi" }));
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/three.mobi")), QByteArray("MOBI\nPDF\nTIFF\nsub/three.djv"));
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList({ "Plugins/" }));
    QCOMPARE(m_host->bar.values, QList<int>({ 25, 50, 75, 100, 0 }));
    QCOMPARE(m_host->bar.texts.first(), QStringLiteral("Please wait patiently.. Processing: one.djvu"));
    QVERIFY(m_host->bar.texts.contains(QStringLiteral("Please wait patiently.. Processing: three.djv")));
    QCOMPARE(m_host->bar.text(), QStringLiteral("Progress Bar"));
    QCOMPARE(m_host->windowPointerState.history.first(), Pointer::Hourglass);
    QCOMPARE(m_host->windowPointerState.pointer(), Pointer::Default);
    QCOMPARE(m_run->outcome().convertedCount(), 4);

    m_host->option1 = false;
    m_host->option2 = true;
    m_host->folderText = QStringLiteral("not checked with Option2");
    m_run->run();
    QVERIFY(QFileInfo::exists(m_in->path() + QStringLiteral("/sub/three.mobi")));
    QVERIFY(QFileInfo::exists(m_in->path() + QStringLiteral("/Vol.1.mobi")));
    QCOMPARE(m_host->dialogsState.messages.last(), QStringLiteral("Done."));
}

void TestConversionRun::toolsGetTheirCommandLines()
{
    const QString src = source(QStringLiteral("it's \"odd\" $(x) -v.djvu"));
    m_run->run();

    const QString w = m_work->path();
    const QString base = QStringLiteral("it's \"odd\" $(x) -v");
    const QStringList log = logLines();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.at(0),
        QStringList({ "DjVuConvert.exe", src, "/silent", "/convert=" + w + "/" + base + ".tif" }).join(u'\t'));
    QCOMPARE(
        log.at(1), QStringList({ "tiff2pdf.exe", w + "/" + base + ".tif", "-o", w + "/" + base + ".pdf" }).join(u'\t'));
    QVERIFY(log.at(2).startsWith(
        QStringList({ "ebook-convert.exe", w + "/" + base + ".pdf", m_out->path() + "/" }).join(u'\t')));
    QVERIFY(log.at(2).endsWith(base + QStringLiteral(".mobi")));
    QVERIFY(QFileInfo::exists(m_out->path() + u'/' + base + QStringLiteral(".mobi")));
}

void TestConversionRun::failedItemsAreNamedAndKeepOldResults()
{
    source(QStringLiteral("good.djvu"), "fine");
    source(QStringLiteral("bad.djvu"), "FAIL-DjVuConvert.exe");
    source(QStringLiteral("late.djvu"), "FAIL-ebook-convert.exe");
    m_host->list.items << m_in->path() + QStringLiteral("/missing.djvu");
    QVERIFY(writeFile(m_out->path() + QStringLiteral("/good.mobi"), "old good"));
    QVERIFY(writeFile(m_out->path() + QStringLiteral("/bad.mobi"), "old bad"));
    QVERIFY(writeFile(m_out->path() + QStringLiteral("/late.mobi"), "old late"));

    m_run->run();

    QCOMPARE(m_host->dialogsState.messages,
        QStringList({ "Done.\n\n3 of 4 files could not be converted:\nbad.djvu\nlate.djvu\nmissing.djvu" }));
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/good.mobi")), QByteArray("MOBI\nPDF\nTIFF\nfine"));
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/bad.mobi")), QByteArray("old bad"));
    QCOMPARE(readFile(m_out->path() + QStringLiteral("/late.mobi")), QByteArray("old late"));
    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ "bad.mobi", "good.mobi", "late.mobi" }));
    // A failed first tool stops the item: nothing else ran for it.
    QCOMPARE(logLines().filter(QStringLiteral("bad.")).size(), 1);
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList({ "Plugins/" }));
}

void TestConversionRun::sameOutputTwiceGetsANumber()
{
    source(QStringLiteral("a/x.djvu"), "first");
    source(QStringLiteral("b/x.djv"), "second");
    source(QStringLiteral("c/x.djvu"), "third");

    m_run->run();
    m_run->run();

    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ "x (2).mobi", "x (3).mobi", "x.mobi" }));
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x.mobi")).endsWith("first"));
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x (2).mobi")).endsWith("second"));
    QVERIFY(readFile(m_out->path() + QStringLiteral("/x (3).mobi")).endsWith("third"));
}

void TestConversionRun::secondPressDuringARunDoesNothing()
{
    source(QStringLiteral("a.djvu"));
    source(QStringLiteral("b.djvu"));
    int presses = 0;
    m_host->onYield = [&] {
        ++presses;
        QVERIFY(m_run->isConverting());
        m_run->run();
    };

    m_run->run();

    QVERIFY(presses > 0);
    QCOMPARE(m_host->dialogsState.messages, QStringList({ "Done." }));
    QCOMPARE(logLines().size(), 6);

    m_host->onYield = nullptr;
    m_run->run();
    QCOMPARE(m_host->dialogsState.messages, QStringList({ "Done.", "Done." }));
}

void TestConversionRun::itemsWithoutDestinationOrPositionAreSkipped()
{
    source(QStringLiteral("a.djvu"));
    source(QStringLiteral("b.djvu"));
    source(QStringLiteral("c.djvu"));
    // After the first item the options are both cleared and the list shrinks.
    m_host->onYield = [&] {
        if (m_host->bar.values.size() == 1 && m_host->list.items.size() == 3
            && m_host->bar.text().startsWith(QStringLiteral("Please"))) {
            m_host->list.items.removeLast();
        }
        if (logLines().size() == 3) {
            m_host->option1 = false;
            m_host->option2 = false;
        }
    };

    m_run->run();

    QCOMPARE(m_host->dialogsState.errorReports, QStringList());
    QCOMPARE(m_host->dialogsState.messages, QStringList({ "Done.\n\n1 of 2 files could not be converted:\nb.djvu" }));
    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList({ "a.mobi" }));
    QCOMPARE(logLines().size(), 3);
}

void TestConversionRun::cancelEndsTheToolAndCleansUp()
{
    source(QStringLiteral("slow.djvu"), "SLOW");
    source(QStringLiteral("next.djvu"));
    QTimer::singleShot(500, [&] { m_run->cancel(); });

    m_run->run();

    QCOMPARE(m_host->dialogsState.messages, QStringList());
    QCOMPARE(logLines().size(), 1);
    QCOMPARE(conversionTreeEntries(m_out->path()), QStringList());
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList({ "Plugins/" }));
    QCOMPARE(m_host->bar.value(), 0);
    QCOMPARE(m_host->bar.text(), QStringLiteral("Progress Bar"));
    QCOMPARE(m_host->windowPointerState.pointer(), Pointer::Default);
}

void TestConversionRun::noSafeWorkFolderRunsNothing()
{
    source(QStringLiteral("a.djvu"));
    QVERIFY(QFile::setPermissions(m_work->path(), QFile::permissions(m_work->path()) | QFile::WriteOther));
    QVERIFY(writeFile(m_in->path() + QStringLiteral("/cache"), "a file where the cache folder belongs"));
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_in->path() + QStringLiteral("/cache")));

    m_run->run();
    if (cache.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", cache);

    QCOMPARE(m_host->dialogsState.errorReports.size(), 1);
    QVERIFY(
        m_host->dialogsState.errorReports.first().contains(TrapLocation::PushButton2 + QStringLiteral("at line 110")));
    QCOMPARE(m_host->dialogsState.messages, QStringList({ "Done.\n\n1 of 1 files could not be converted:\na.djvu" }));
    QCOMPARE(logLines(), QStringList());
    QCOMPARE(conversionTreeEntries(m_work->path()), QStringList());
}

void TestConversionRun::doneMessage_data()
{
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("message");
    QTest::newRow("all converted") << 3 << 0 << "Done.";
    QTest::newRow("one failed") << 1 << 1 << "Done.\n\n1 of 2 files could not be converted:\nf1.djvu";
    QTest::newRow("five failed, all named")
        << 0 << 5 << "Done.\n\n5 of 5 files could not be converted:\nf1.djvu\nf2.djvu\nf3.djvu\nf4.djvu\nf5.djvu";
    QTest::newRow("eight failed, three summed up")
        << 2 << 8
        << "Done.\n\n8 of 10 files could not be converted:\nf1.djvu\nf2.djvu\nf3.djvu\nf4.djvu\nf5.djvu\nand 3 more";
}

void TestConversionRun::doneMessage()
{
    QFETCH(int, converted);
    QFETCH(int, failed);
    QFETCH(QString, message);
    RunOutcome outcome;
    for (int i = 0; i < converted; ++i)
        outcome.addConverted();
    for (int i = 1; i <= failed; ++i)
        outcome.addFailed(QStringLiteral("f%1.djvu").arg(i));
    QCOMPARE(outcome.doneMessage(), message);
}

QTEST_GUILESS_MAIN(TestConversionRun)
#include "test_conversionrun.moc"

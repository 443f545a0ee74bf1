#include "book/readbook.h"
#include "support/filecontents.h"
#include "support/conversionfakes.h"
#include "support/djvufixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace DjVuFixtures;

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

int pagesIn(const QString &mobi)
{
    const BookContents book = readBook(mobi, BookFormat::Mobi);
    return book.readable ? int(book.pages.size()) : -1;
}

} // namespace

// quarvel-convert started as a script starts it, without a display.
class BatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void helpExplainsTheCommand();
    void commandLineFaultsConvertNothing_data();
    void commandLineFaultsConvertNothing();
    void folderIsScannedAndFailuresSetTheExitCode();
    void fileIsConvertedBesideItsSource();
    void bundledSamplesAreConverted();
    void terminationEndsTheToolAndCleansUp();

private:
    Outcome convert(const QStringList &arguments);
    void prepare(QProcess &process, const QStringList &arguments);

    QScopedPointer<QTemporaryDir> m_root;
    QString m_work;
};

void BatchTest::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    m_work = m_root->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(m_work));
    QVERIFY(QFile::setPermissions(m_work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void BatchTest::prepare(QProcess &process, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TEMP"), m_work);
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_root->path());
    process.setProgram(QStringLiteral(QUARVEL_APP_DIR "/quarvel-convert"));
    process.setArguments(arguments);
}

Outcome BatchTest::convert(const QStringList &arguments)
{
    QProcess process;
    prepare(process, arguments);
    process.start();
    Outcome outcome;
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

void BatchTest::helpExplainsTheCommand()
{
    const Outcome outcome = convert({ QStringLiteral("--help") });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(outcome.out.startsWith(QStringLiteral("Usage: quarvel-convert [--out DIR] FILE-OR-FOLDER...")));
}

void BatchTest::commandLineFaultsConvertNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no documents") << QStringList() << "no documents given";
    QTest::newRow("unknown option") << QStringList({ "--fast", "a.djvu" }) << "unknown option --fast";
    QTest::newRow("--out without folder") << QStringList({ "a.djvu", "--out" }) << "--out needs a folder";
    QTest::newRow("output folder missing")
        << QStringList({ "--out", "missing", "a.djvu" }) << "Folder does not exist. Please select another folder.";
    QTest::newRow("empty folder given") << QStringList({ "." }) << "No files added.";
}

void BatchTest::commandLineFaultsConvertNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const Outcome outcome = convert(arguments);
    QCOMPARE(outcome.exitCode, 2);
    QVERIFY2((outcome.out + outcome.err).contains(expected), qPrintable(outcome.out + outcome.err));
    QCOMPARE(conversionTreeEntries(m_work), QStringList());
}

void BatchTest::folderIsScannedAndFailuresSetTheExitCode()
{
    if (!djvuToolsAvailable())
        QSKIP("DjVuLibre's command-line tools are not installed");
    const QString shelf = m_root->filePath(QStringLiteral("shelf"));
    const QString out = m_root->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(shelf + QStringLiteral("/deeper")) && QDir().mkpath(out));
    QVERIFY(!makeMultiPageDjVu(
        shelf + QStringLiteral("/deeper"), { { PageKind::Bitonal }, { PageKind::Colour } }, QStringLiteral("two pages"))
                 .isEmpty());
    QVERIFY(writeFile(shelf + QStringLiteral("/broken.djvu"), "AT&TFORM broken"));
    QVERIFY(writeFile(shelf + QStringLiteral("/notes.txt"), "not a document"));

    const Outcome outcome = convert({ QStringLiteral("--out"), QStringLiteral("out"), QStringLiteral("shelf") });

    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.out, QStringLiteral("Done.\n\n1 of 2 files could not be converted:\nbroken.djvu\n"));
    QCOMPARE(conversionTreeEntries(out), QStringList({ "two pages.mobi" }));
    QCOMPARE(pagesIn(out + QStringLiteral("/two pages.mobi")), 2);
    QVERIFY(outcome.err.contains(QStringLiteral("Processing: two pages.djvu")));
    QCOMPARE(conversionTreeEntries(m_work), QStringList({ "Plugins/" }));
}

void BatchTest::fileIsConvertedBesideItsSource()
{
    if (!djvuToolsAvailable())
        QSKIP("DjVuLibre's command-line tools are not installed");
    const QString source = makeBitonalDjVu(m_root->path(), 1, QStringLiteral("leaf"));
    QVERIFY(!source.isEmpty());

    const Outcome outcome = convert({ QStringLiteral("leaf.djvu") });

    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QStringLiteral("Done.\n"));
    QCOMPARE(pagesIn(m_root->filePath(QStringLiteral("leaf.mobi"))), 1);
}

void BatchTest::bundledSamplesAreConverted()
{
    const QString out = m_root->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));

    const Outcome outcome = convert({ QStringLiteral("--out"), out, QStringLiteral(QUARVEL_APP_DIR "/Samples") });

    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QStringLiteral("Done.\n"));
    const QStringList books = conversionTreeEntries(out);
    QCOMPARE(books.size(), QDir(QStringLiteral(QUARVEL_APP_DIR "/Samples")).entryList(QDir::Files).size());
    for (const QString &book : books)
        QVERIFY2(pagesIn(out + u'/' + book) > 0, qPrintable(book));
}

void BatchTest::terminationEndsTheToolAndCleansUp()
{
    if (!djvuToolsAvailable())
        QSKIP("DjVuLibre's command-line tools are not installed");
    const QString source = makeBitonalDjVu(m_root->path(), 4, QStringLiteral("long"));
    QVERIFY(!source.isEmpty());
    QProcess process;
    prepare(process, { source, source });
    process.start();
    QVERIFY(process.waitForStarted());
    QByteArray progress;
    QTRY_VERIFY_WITH_TIMEOUT((progress += process.readAllStandardError()).contains("Processing: long.djvu"), 60000);

    process.terminate();

    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 130);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("long.mobi"))));
    QCOMPARE(conversionTreeEntries(m_work), QStringList({ "Plugins/" }));
}

QTEST_GUILESS_MAIN(BatchTest)
#include "test_batch.moc"

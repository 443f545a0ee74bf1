// The converter launcher calibre/ebook-convert.exe, driving a stand-in for
// calibre's ebook-convert that the test puts first on PATH.

#include "support/bookfixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Plays calibre as far as the launcher can tell: records what it was given,
// reports a bad page image, fails, or hangs with a helper of its own (as
// calibre does with pdftohtml). A helper in the background of a script
// ignores SIGINT, like a program that does not end when asked.
const char kFakeEbookConvert[] = R"(#!/bin/sh
record=$FAKE_RECORD
case "$FAKE_MODE" in
args)
    for a in "$@"; do printf '%s\n' "$a"; done > "$record.args"
    printf '%s\n' "$QT_QPA_PLATFORM" "$CALIBRE_TEMP_DIR" > "$record.env"
    [ -d "$CALIBRE_TEMP_DIR" ] && echo present >> "$record.env"
    echo book > "$2" ;;
copy)
    cp "$FAKE_BOOK" "$2" ;;
badimage)
    echo book > "$2"
    printf 'Serializing resources...\nBad image '
    sleep 0.2
    printf "file 'index-3_1.jpg'\nMOBI output written\n" ;;
fail)
    echo partial > "$2"
    exit 3 ;;
hang)
    sleep 300 &
    echo "$$ $!" > "$record.tmp" && mv "$record.tmp" "$record.pids"
    wait ;;
esac
)";

bool processGone(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    // A zombie has ended; it only waits for its parent.
    const QByteArray line = status.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void passesArgumentsUnchangedAndRunsHeadless();
    void failureRemovesTheOutput_data();
    void failureRemovesTheOutput();
    void endingTheLauncherEndsCalibreAndItsHelpers_data();
    void endingTheLauncherEndsCalibreAndItsHelpers();
    void leavesTheBookAsCalibreWroteIt();

private:
    void start(QProcess &process, const QString &mode, const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_launcher;
    QString m_record;
};

void TestLauncher::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A deployed copy, so its temporary folder lands in this test's folder.
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("calibre")) && root.mkpath(QStringLiteral("fake")));
    m_launcher = root.filePath(QStringLiteral("calibre/ebook-convert.exe"));
    QVERIFY(QFile::copy(QStringLiteral(QUARVEL_TOOLSET_DIR "/calibre/ebook-convert.exe"), m_launcher));
    QFile fake(root.filePath(QStringLiteral("fake/ebook-convert")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write(kFakeEbookConvert);
    fake.close();
    QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_record = root.filePath(QStringLiteral("record"));
}

void TestLauncher::start(QProcess &process, const QString &mode, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), m_dir->path() + QStringLiteral("/fake:") + environment.value("PATH"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("FAKE_MODE"), mode);
    environment.insert(QStringLiteral("FAKE_RECORD"), m_record);
    process.setProcessEnvironment(environment);
    process.start(m_launcher, arguments);
    QVERIFY(process.waitForStarted());
}

void TestLauncher::passesArgumentsUnchangedAndRunsHeadless()
{
    const QString output = m_dir->path() + QStringLiteral("/out \"$(touch pwned)\" 'q'.mobi");
    const QStringList arguments { m_dir->path() + QStringLiteral("/in put; rm -rf x.pdf"), output,
        QStringLiteral("-leading dash"), QStringLiteral("*") };
    QProcess process;
    start(process, QStringLiteral("args"), arguments);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);

    QFile recorded(m_record + QStringLiteral(".args"));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(recorded.readAll());
    const QStringList passed = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(passed.first(arguments.size()), arguments);
    // What a book of page pictures needs, after the caller's arguments.
    QCOMPARE(passed.mid(arguments.size()),
        QStringList({ "--extra-css", "p { margin: 0 }", "--sr1-search",
            R"(<a name="outline"></a>\s*<h1>Document Outline</h1>[\s\S]*(?=</body>))", "--no-inline-toc",
            "--mobi-keep-original-images", "--mobi-file-type", "both" }));
    QVERIFY(QFile::exists(output));
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/pwned")));

    QFile environment(m_record + QStringLiteral(".env"));
    QVERIFY(environment.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(environment.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("offscreen"));
    // calibre's temporary folder sat inside the work folder while it ran and
    // is gone afterwards.
    QVERIFY2(lines.value(1).startsWith(m_dir->path() + QStringLiteral("/calibre/")), qPrintable(lines.value(1)));
    QCOMPARE(lines.value(2), QStringLiteral("present"));
    QVERIFY(!QFile::exists(lines.value(1)));
}

void TestLauncher::failureRemovesTheOutput_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");

    // calibre exits 0 here, with the page missing from the book.
    QTest::newRow("bad image file") << "badimage" << 1;
    QTest::newRow("calibre fails") << "fail" << 3;
}

void TestLauncher::failureRemovesTheOutput()
{
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    const QString output = m_dir->path() + QStringLiteral("/book.mobi");
    QProcess process;
    start(process, mode, { m_dir->path() + QStringLiteral("/book.pdf"), output });
    QVERIFY(process.waitForFinished(30000));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY(!QFile::exists(output));
}

void TestLauncher::endingTheLauncherEndsCalibreAndItsHelpers_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestLauncher::endingTheLauncherEndsCalibreAndItsHelpers()
{
    QFETCH(int, signalNumber);
    QProcess process;
    start(process, QStringLiteral("hang"),
        { m_dir->path() + QStringLiteral("/book.pdf"), m_dir->path() + QStringLiteral("/book.mobi") });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_record + QStringLiteral(".pids")), 20000);
    QFile pids(m_record + QStringLiteral(".pids"));
    QVERIFY(pids.open(QIODevice::ReadOnly));
    const QList<QByteArray> ids = pids.readAll().trimmed().split(' ');
    QCOMPARE(ids.size(), 2);

    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(30000));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + signalNumber);
    for (const QByteArray &id : ids)
        QTRY_VERIFY_WITH_TIMEOUT(processGone(id.toLongLong()), 10000);
}

// The run takes out what calibre made up in its one rewrite of the book
// (test_calibrebook); the launcher, even with nothing named, writes nothing.
void TestLauncher::leavesTheBookAsCalibreWroteIt()
{
    BookFixtures::SampleBook sample;
    sample.authors = QStringList { QStringLiteral("Unknown") };
    // Entries that fill the EXTH block to its end, as calibre writes them.
    sample.title = QStringLiteral("Book name");
    sample.pictures = { BookFixtures::jpegPicture(900, 1400) };
    sample.shown = { 0 };
    const QByteArray calibres = BookFixtures::palmDatabase(BookFixtures::mobi6Records(sample));
    const QString source = m_dir->path() + QStringLiteral("/calibre-wrote");
    QFile written(source);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(calibres);
    written.close();
    qputenv("FAKE_BOOK", QFile::encodeName(source));

    QProcess process;
    const QString book = m_dir->path() + QStringLiteral("/book.mobi");
    start(process, QStringLiteral("copy"), QStringList { m_dir->path() + QStringLiteral("/book.pdf"), book });
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);

    QFile result(book);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), calibres);
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"

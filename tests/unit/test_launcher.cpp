// The converter launcher calibre/ebook-convert.exe, driving a stand-in for
// calibre's ebook-convert that the test puts first on PATH.

#include "book/mobiheader.h"
#include "book/palmdatabase.h"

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

// The MOBI header's locale code of Russian, as calibre writes it.
constexpr quint32 Russian = 0x19;

quint32 readBig(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | uchar(bytes[at + i]);
    return value;
}

QByteArray bigEndian(quint32 value, int size = 4)
{
    QByteArray bytes;
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

// A MOBI header record as calibre lays it out: PalmDOC header, a MOBI
// header of 232 bytes, the EXTH block with the given entries and one to
// four bytes of padding, then the full name.
QByteArray headerRecord(int version, const QList<QPair<quint32, QByteArray>> &exth, const QByteArray &name)
{
    QByteArray record(16 + 232, '\0');
    record.replace(0, 2, bigEndian(2, 2));
    record.replace(16, 8, "MOBI" + bigEndian(232));
    record.replace(0x1C, 4, bigEndian(65001)); // UTF-8
    record.replace(0x24, 4, bigEndian(quint32(version)));
    record.replace(0x5C, 4, bigEndian(Russian));
    record.replace(0x80, 4, bigEndian(0x40));
    QByteArray entries;
    for (const auto &[type, value] : exth)
        entries += bigEndian(type) + bigEndian(quint32(8 + value.size())) + value;
    record += "EXTH" + bigEndian(quint32(12 + entries.size())) + bigEndian(quint32(exth.size())) + entries;
    record += QByteArray(4 - record.size() % 4, '\0');
    record.replace(0x54, 8, bigEndian(quint32(record.size())) + bigEndian(quint32(name.size())));
    return record + name + QByteArray(2, '\0');
}

QByteArray palmDatabase(const QList<QByteArray> &records)
{
    QByteArray file = QByteArray("book").leftJustified(60, '\0') + "BOOKMOBI" + QByteArray(8, '\0')
        + bigEndian(quint32(records.size()), 2);
    qsizetype at = file.size() + records.size() * 8 + 2;
    for (int i = 0; i < records.size(); ++i) {
        file += bigEndian(quint32(at)) + bigEndian(quint32(2 * i));
        at += records[i].size();
    }
    file += QByteArray(2, '\0');
    for (const QByteArray &record : records)
        file += record;
    return file;
}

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
    void kindleBooksLoseTheConversionDate_data();
    void kindleBooksLoseTheConversionDate();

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

void TestLauncher::kindleBooksLoseTheConversionDate_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("joint");
    QTest::addColumn<bool>("dateKept");
    QTest::addColumn<bool>("authorKept");
    QTest::addColumn<bool>("languageKept");

    const QStringList named { "--authors", "Лев Толстой", "--language", "ru" };
    QTest::newRow("MOBI 6") << "book.mobi" << named << false << false << true << true;
    QTest::newRow("MOBI 6 and KF8") << "book.mobi" << named << true << false << true << true;
    QTest::newRow("AZW3") << "book.azw3" << named << false << false << true << true;
    QTest::newRow("the document's own date")
        << "book.azw3" << named + QStringList { "--pubdate", "1869" } << false << true << true << true;
    QTest::newRow("no author") << "book.azw3" << QStringList { "--pubdate", "1869", "--language", "ru" } << false
                               << true << false << true;
    QTest::newRow("undetermined language")
        << "book.azw3" << QStringList { "--authors", "Лев Толстой", "--language", "und" } << false << false << true
        << false;
    QTest::newRow("nothing named, MOBI 6 and KF8") << "book.mobi" << QStringList() << true << false << false << false;
}

// The launcher edits the Palm database calibre wrote: every header loses its
// date record, the "Unknown" calibre put in when no author was given and the
// language (its record and its locale code) when none was named, and
// everything else (other records, the name, the records after the header)
// stays as it was.
void TestLauncher::kindleBooksLoseTheConversionDate()
{
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(bool, joint);
    QFETCH(bool, dateKept);
    QFETCH(bool, authorKept);
    QFETCH(bool, languageKept);
    const QList<QPair<quint32, QByteArray>> exth { { 100, "Лев Толстой" }, { 106, "2026-12-13T08:30:58+00:00" },
        { 201, bigEndian(0) }, { 524, "ru" } };
    const QByteArray name = "Война и мир";
    const QByteArray text = "<html><body><p>page</p></body></html>";
    QList<QByteArray> records { headerRecord(joint ? 6 : 8, exth, name), text };
    if (joint) {
        records[0] = headerRecord(6, exth + QList<QPair<quint32, QByteArray>> { { 121, bigEndian(3) } }, name);
        records << "BOUNDARY" << headerRecord(8, exth, name) << text;
    }
    const QString source = m_dir->path() + QStringLiteral("/calibre-wrote");
    QFile written(source);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(palmDatabase(records));
    written.close();
    qputenv("FAKE_BOOK", QFile::encodeName(source));

    QProcess process;
    const QString book = m_dir->path() + u'/' + output;
    start(process, QStringLiteral("copy"), QStringList { m_dir->path() + QStringLiteral("/book.pdf"), book } + options);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);

    QFile result(book);
    QVERIFY(result.open(QIODevice::ReadOnly));
    const QByteArray data = result.readAll();
    const PalmDatabase database(data);
    QCOMPARE(database.recordCount(), records.size());
    for (int index = 0; index < records.size(); ++index) {
        if (!records[index].contains("MOBI")) {
            QCOMPARE(database.record(index).toByteArray(), records[index]);
            continue;
        }
        const MobiHeader header = readMobiHeader(database.record(index));
        QCOMPARE(header.fullName, QString::fromUtf8(name));
        QCOMPARE(header.exthValues(106).isEmpty(), !dateKept);
        QCOMPARE(header.exthValues(100), authorKept ? QList<QByteArray> { exth[0].second } : QList<QByteArray>());
        QCOMPARE(header.exthValues(524), languageKept ? QList<QByteArray> { "ru" } : QList<QByteArray>());
        QCOMPARE(readBig(database.record(index).toByteArray(), 0x5C), languageKept ? Russian : 0u);
        QCOMPARE(header.exth.size(),
            exth.size() - (dateKept ? 0 : 1) - (authorKept ? 0 : 1) - (languageKept ? 0 : 1)
                + (joint && index == 0 ? 1 : 0));
    }
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"

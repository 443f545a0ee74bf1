// The binding's side of the library boundary: the text routines, the five
// callbacks as the library calls them, and the errors of a missing library.
#include "platform/runtimeerror.h"
#include "unzip/cunzip.h"
#include "unzip/munzip.h"
#include "unzip/unziplibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <functional>

namespace {

// The source that every error raised through the binding is expected to carry: the running
// executable's name without its last suffix, followed by ".VBUnzip".
QString errorSource()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".VBUnzip";
}

// Makes the component the one the callbacks report to, as a library call
// does, and clears it again.
class CurrentComponent {
public:
    explicit CurrentComponent(cUnzip &component) { mUnzip::setCurrentUnzip(&component); }
    // Clearing in the destructor keeps the callbacks from reporting to a component that has gone
    // out of scope.
    ~CurrentComponent() { mUnzip::setCurrentUnzip(nullptr); }
};

} // namespace

class TestUnzipBinding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void convertSlashes_data();
    void convertSlashes();
    void splitEntryPath_data();
    void splitEntryPath();
    void printAndServiceLengthBounds_data();
    void printAndServiceLengthBounds();
    void serviceAnswersTheHandlersCancel();
    void replaceAnswersTheHandlersResponse();
    void passwordCallback_data();
    void passwordCallback();
    void refusedPasswordIsNotAskedAgain();
    void entryCallbackAddsARow();
    void callbacksWithoutHandlersAnswerTheDefaults();
    void missingLibraryIsRaisedWithItsSource_data();
    void missingLibraryIsRaisedWithItsSource();
};

// Each row gives the text before and after the call and the number returned. That number is the
// 1-based position just after the last forward slash, or 1 when there is none: in "a/bc/d" the
// last slash is the fifth character, so the result is 6. Backslashes are neither converted nor
// counted.
void TestUnzipBinding::convertSlashes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<int>("result");
    QTest::newRow("none") << "name.txt"
                          << "name.txt" << 1;
    QTest::newRow("empty") << ""
                           << "" << 1;
    QTest::newRow("one") << "a/b.txt"
                         << "a\\b.txt" << 3;
    QTest::newRow("several") << "a/bc/d"
                             << "a\\bc\\d" << 6;
    QTest::newRow("trailing") << "a/b/"
                              << "a\\b\\" << 5;
    QTest::newRow("leading") << "/x"
                             << "\\x" << 2;
    QTest::newRow("only a slash") << "/"
                                  << "\\" << 2;
    QTest::newRow("backslashes count as nothing") << "a\\b"
                                                  << "a\\b" << 1;
}

void TestUnzipBinding::convertSlashes()
{
    QFETCH(QString, text);
    QFETCH(QString, converted);
    QFETCH(int, result);
    QCOMPARE(mUnzip::ConvertSlashes(text), result);
    QCOMPARE(text, converted);
}

// The text is cut at its first NUL, then split at its last slash. The part after the slash
// replaces the text, and the part before it, with slashes turned to backslashes, becomes the
// folder. A trailing slash leaves an empty name.
void TestUnzipBinding::splitEntryPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("no separator keeps the folder") << "top.txt"
                                                   << "top.txt"
                                                   << "kept";
    QTest::newRow("one level") << "a/b.txt"
                               << "b.txt"
                               << "a";
    QTest::newRow("nested") << "a/b/c.txt"
                            << "c.txt"
                            << "a\\b";
    QTest::newRow("folder entry") << "a/b/"
                                  << ""
                                  << "a\\b";
    QTest::newRow("cut at zero") << QString("a/b.txt") + QChar(0) + "/junk"
                                 << "b.txt"
                                 << "a";
}

void TestUnzipBinding::splitEntryPath()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    // Starts with a marker so that the row without a separator can show the folder is left as it
    // was.
    QString actualFolder = "kept";
    mUnzip::SplitEntryPath(text, actualFolder);
    QCOMPARE(text, name);
    QCOMPARE(actualFolder, folder);
}

// Only lengths from 2 to 1023 reach the handlers. 0, 1, 1024 and a negative length raise nothing,
// and both callbacks still return 0.
void TestUnzipBinding::printAndServiceLengthBounds_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("raised");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << true;
    QTest::newRow("1023") << 1023 << true;
    QTest::newRow("1024") << 1024 << false;
    QTest::newRow("negative") << -5 << false;
}

void TestUnzipBinding::printAndServiceLengthBounds()
{
    QFETCH(int, length);
    QFETCH(bool, raised);
    // 2000 bytes, more than any length in the table. The leading "a/b/" shows the slash conversion
    // in the message.
    QByteArray text(2000, 'x');
    text.replace(0, 4, "a/b/");
    cUnzip unzip;
    CurrentComponent current(unzip);
    QStringList progress;
    QStringList cancels;
    connect(&unzip, &cUnzip::Progress, [&progress](qint32 count, const QString &message) {
        QCOMPARE(count, 1);
        progress.append(message);
    });
    connect(&unzip, &cUnzip::Cancel, [&cancels](const QString &message, bool &) { cancels.append(message); });

    QCOMPARE(mUnzip::PrintCallback(text.constData(), length), 0);
    QCOMPARE(mUnzip::ServiceCallback(text.constData(), length), 0);

    QCOMPARE(progress.size(), raised ? 1 : 0);
    QCOMPARE(cancels.size(), raised ? 1 : 0);
    if (raised) {
        // The message is exactly the first length bytes with slashes turned to backslashes: for
        // length 2, "a/" becomes "a\".
        const QString expected = QString::fromLatin1(text.left(length)).replace('/', '\\');
        QCOMPARE(progress.first(), expected);
        QCOMPARE(cancels.first(), expected);
    }
}

void TestUnzipBinding::serviceAnswersTheHandlersCancel()
{
    cUnzip unzip;
    CurrentComponent current(unzip);
    QString seen;
    // The flag arrives false, and setting it true is what makes ServiceCallback return 1 instead
    // of 0.
    connect(&unzip, &cUnzip::Cancel, [&seen](const QString &message, bool &cancel) {
        QVERIFY(!cancel);
        seen = message;
        cancel = true;
    });
    // The length, 17, counts the bytes after the embedded NUL, but the message stops at the NUL,
    // so "tail" never reaches the handler.
    const char text[] = "dir/file.txt\0tail";
    QCOMPARE(mUnzip::ServiceCallback(text, sizeof text - 1), 1);
    QCOMPARE(seen, QString("dir\\file.txt"));
}

void TestUnzipBinding::replaceAnswersTheHandlersResponse()
{
    cUnzip unzip;
    CurrentComponent current(unzip);
    QString seen;
    // The response starts at 100, the answer given when no handler changes it, and whatever the
    // handler leaves is returned.
    connect(&unzip, &cUnzip::OverwritePrompt, [&seen](const QString &name, qint32 &response) {
        QCOMPARE(response, 100);
        seen = name;
        response = 103;
    });
    QCOMPARE(mUnzip::ReplaceCallback("dir/sub/file.txt"), 103);
    QCOMPARE(seen, QString("dir\\sub\\file.txt"));
}

// The callback is given a 256-byte buffer, and the answer is trimmed before it is written. A blank
// or cancelled answer returns 1, writes nothing and marks the password refused. 300 characters
// yield 254 bytes, and a non-ASCII answer is written as all its UTF-8 bytes.
void TestUnzipBinding::passwordCallback_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("given") << "pw" << false << 0 << QByteArray("pw");
    QTest::newRow("trimmed") << "  pw " << false << 0 << QByteArray("pw");
    QTest::newRow("spaces only") << "   " << false << 1 << QByteArray();
    QTest::newRow("empty") << "" << false << 1 << QByteArray();
    QTest::newRow("cancelled") << "pw" << true << 1 << QByteArray();
    QTest::newRow("300 characters: first 254") << QString(300, u'q') << false << 0 << QByteArray(254, 'q');
    QTest::newRow("multi-byte: every byte") << QString::fromUtf8("äöü") << false << 0 << QByteArray("äöü");
}

void TestUnzipBinding::passwordCallback()
{
    QFETCH(QString, answer);
    QFETCH(bool, cancel);
    QFETCH(int, result);
    QFETCH(QByteArray, written);
    cUnzip unzip;
    CurrentComponent current(unzip);
    // The refused flag is not tied to the component, so each row resets it before the call.
    mUnzip::setPasswordRefused(false);
    connect(&unzip, &cUnzip::PasswordRequest, [&](QString &password, bool &cancelled) {
        password = answer;
        cancelled = cancel;
    });
    // 400 bytes of '#', more than the 256 the callback is told of, so any byte written past the
    // password shows up.
    QByteArray buffer(400, '#');

    QCOMPARE(mUnzip::PasswordCallback(buffer.data(), 256, 1, 0), result);

    // Only the password's bytes are written, nothing after them.
    QCOMPARE(buffer.left(written.size()), written);
    QCOMPARE(buffer.mid(written.size()), QByteArray(400 - written.size(), '#'));
    QCOMPARE(mUnzip::PasswordRefused(), result == 1);
}

void TestUnzipBinding::refusedPasswordIsNotAskedAgain()
{
    cUnzip unzip;
    CurrentComponent current(unzip);
    mUnzip::setPasswordRefused(false);
    int requests = 0;
    connect(&unzip, &cUnzip::PasswordRequest, [&requests](QString &, bool &cancel) {
        ++requests;
        cancel = true;
    });
    char buffer[256] = {};
    QCOMPARE(mUnzip::PasswordCallback(buffer, 256, 1, 0), 1);
    // Once a password has been refused, the next call returns 1 at once without raising
    // PasswordRequest again.
    QCOMPARE(mUnzip::PasswordCallback(buffer, 256, 2, 1), 1);
    QCOMPARE(requests, 1);
}

void TestUnzipBinding::entryCallbackAddsARow()
{
    cUnzip unzip;
    CurrentComponent current(unzip);
    // Only 45 and month 8 show up in the row from the third and fourth arguments, and the
    // character 'x' marks the entry encrypted.
    mUnzip::EntryCallback(
        7, 5000, 0x10000 | 45, 0x10008, 31, 2021, 23, 59, 'x', "a/b/c.txt", "Defl:N", 0xDEADBEEF, 0x40);
    mUnzip::EntryCallback(0, 1, 0xFFFF, 1, 1, 1999, 0, 0, 0, "top.txt", "Stored", 1, 0);
    // A path ending in a slash adds no row: four calls give three rows, and row 3 is the long
    // path.
    mUnzip::EntryCallback(0, 0, 0, 1, 1, 1999, 0, 0, 0, "folder/", "Stored", 0, 0);
    const QByteArray longPath = QByteArray(300, 'n');
    // 300 bytes with no slash; the stored name is cut to 256 characters.
    mUnzip::EntryCallback(0, 0, 0, 1, 1, 1999, 0, 0, 0, longPath.constData(), "Stored", 0, 0);

    QCOMPARE(unzip.FileCount(), 3);
    QCOMPARE(unzip.Filename(1), QString("c.txt"));
    QCOMPARE(unzip.FileDirectory(1), QString("a\\b"));
    QCOMPARE(unzip.FileSize(1), 5000);
    QCOMPARE(unzip.FileCompressionRatio(1), 45);
    QCOMPARE(unzip.FileDate(1), QDateTime(QDate(2021, 8, 31), QTime(23, 59, 0)));
    QCOMPARE(unzip.FileCRC(1), 0xDEADBEEFu);
    QCOMPARE(unzip.FileCompressionMethod(1), QString("Defl:N"));
    QVERIFY(unzip.FileEncrypted(1));
    QCOMPARE(unzip.FileDirectory(2), QString());
    // The 0xFFFF given for the ratio comes back as -1.
    QCOMPARE(unzip.FileCompressionRatio(2), -1);
    QVERIFY(!unzip.FileEncrypted(2));
    QCOMPARE(unzip.Filename(3), QString(256, u'n'));
}

void TestUnzipBinding::callbacksWithoutHandlersAnswerTheDefaults()
{
    // With no handlers connected, each callback gives its default: 100 for replace, 1 (refused)
    // for password, and 0 for service and print.
    cUnzip unzip;
    CurrentComponent current(unzip);
    mUnzip::setPasswordRefused(false);
    char buffer[256] = {};
    QCOMPARE(mUnzip::ReplaceCallback("a/b"), 100);
    QCOMPARE(mUnzip::PasswordCallback(buffer, 256, 1, 0), 1);
    QCOMPARE(mUnzip::ServiceCallback("a/b", 3), 0);
    QCOMPARE(mUnzip::PrintCallback("a/b", 3), 0);
}

void TestUnzipBinding::missingLibraryIsRaisedWithItsSource_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("number");
    // One row names a file under a folder that does not exist. The other names the file given by
    // QUARVEL_LIBZIP_FILE, for which EntryPointNotFound is expected.
    QTest::newRow("file missing") << QDir::temp().filePath("no-such-folder/vbuzip10") << int(ErrorNumber::FileNotFound);
    QTest::newRow("entry point missing") << QString(QUARVEL_LIBZIP_FILE) << UnzipErrorNumber::EntryPointNotFound;
}

void TestUnzipBinding::missingLibraryIsRaisedWithItsSource()
{
    QFETCH(QString, fileName);
    QFETCH(int, number);
    // The library is one shared instance, so its file name is changed here and set back at the
    // end.
    UnzipLibrary &library = UnzipLibrary::instance();
    const QString normal = library.fileName();
    library.setFileName(fileName);
    cUnzip unzip;
    unzip.setZipFile("whatever.zip");
    // Directory and Unzip both go through the binding, and each must raise the row's number with
    // the binding's source and a description.
    for (const auto &operation : { std::function<void()>([&unzip] { unzip.Directory(); }),
             std::function<void()>([&unzip] { (void)unzip.Unzip(); }) }) {
        try {
            operation();
            QFAIL("no error raised");
        } catch (const RuntimeError &error) {
            QCOMPARE(error.number(), number);
            QCOMPARE(error.source(), errorSource());
            QVERIFY(!error.description().isEmpty());
        }
        // Even after a call that throws, no component is left current.
        QCOMPARE(mUnzip::CurrentUnzip(), nullptr);
    }
    // GetVersion calls the library outside the binding: the error comes
    // unchanged, without the binding's source.
    qint32 major = 0, minor = 0, revision = 0;
    QDateTime date;
    QString extra;
    try {
        unzip.GetVersion(major, minor, revision, date, extra);
        QFAIL("no error raised");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), number);
        QVERIFY(error.source() != errorSource());
    }
    // With the normal file back, GetVersion succeeds and reports major version 1.
    library.setFileName(normal);
    unzip.GetVersion(major, minor, revision, date, extra);
    QCOMPARE(major, 1);
}

QTEST_GUILESS_MAIN(TestUnzipBinding)
#include "test_unzip_binding.moc"

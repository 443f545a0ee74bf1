/*
 * Unit tests for three text helpers: CollapseBackslashes under the Windows and POSIX path styles,
 * ScrambleText and UnscrambleText with SampleKey, and printableText. Each test is data-driven: a
 * _data slot fills rows of input and expected output, and the matching slot fetches one row and
 * compares.
 */
#include "base/collapsebackslashes.h"
#include "base/printabletext.h"
#include "base/scramble.h"

#include <QTest>

class PathTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void collapseBackslashes_data();
    void collapseBackslashes();
    void scrambleRoundTripsEveryCode();
    void scrambleWrapsBy255_data();
    void scrambleWrapsBy255();
    void printableText_data();
    void printableText();
};

void PathTextTest::collapseBackslashes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // The style goes into the table as an int and is cast back to PathStyle when the row is
    // checked.
    const int windows = int(PathStyle::Windows);
    const int posix = int(PathStyle::Posix);
    QTest::newRow("win empty") << windows << ""
                               << "";
    // Under the Windows style a lone or leading backslash is expected to become the
    // double-backslash network root, while a share's existing root is kept.
    QTest::newRow("win only one separator") << windows << "\\"
                                            << "\\\\";
    QTest::newRow("win only separators") << windows << "\\\\\\\\\\"
                                         << "\\\\";
    QTest::newRow("win single leading becomes network root") << windows << "\\a\\b"
                                                             << "\\\\a\\b";
    QTest::newRow("win drive root join") << windows << "C:\\\\a.djvu"
                                         << "C:\\a.djvu";
    QTest::newRow("win share keeps its root") << windows << "\\\\server\\share\\\\a.djvu"
                                              << "\\\\server\\share\\a.djvu";
    // Inner runs do not shrink to one backslash: three and four give two, and five gives three.
    QTest::newRow("win run of three becomes two") << windows << "a\\\\\\b"
                                                  << "a\\\\b";
    QTest::newRow("win run of four becomes two") << windows << "a\\\\\\\\b"
                                                 << "a\\\\b";
    QTest::newRow("win run of five becomes three") << windows << "a\\\\\\\\\\b"
                                                   << "a\\\\\\b";
    QTest::newRow("win forward slashes untouched") << windows << "a//b"
                                                   << "a//b";
    QTest::newRow("posix empty") << posix << ""
                                 << "";
    // Under the POSIX style a leading run shrinks to one slash, but an inner run of three keeps
    // two.
    QTest::newRow("posix only separators") << posix << "////"
                                           << "/";
    QTest::newRow("posix leading run becomes one") << posix << "//home//a.djvu"
                                                   << "/home/a.djvu";
    QTest::newRow("posix root join") << posix << "//a.djvu"
                                     << "/a.djvu";
    QTest::newRow("posix run of three becomes two") << posix << "/a///b"
                                                    << "/a//b";
    QTest::newRow("posix relative") << posix << "a//b"
                                    << "a/b";
    QTest::newRow("posix backslashes untouched") << posix << "/a\\\\b"
                                                 << "/a\\\\b";
}

void PathTextTest::collapseBackslashes()
{
    QFETCH(int, style);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(CollapseBackslashes(path, PathStyle(style)), expected);
}

void PathTextTest::scrambleRoundTripsEveryCode()
{
    QByteArray text;
    // Code zero is left out, and the check below makes sure no scrambled byte becomes zero either.
    for (int code = 1; code <= 255; ++code)
        text.append(char(code));
    text += text; // every code against several key positions
    const QByteArray scrambled = ScrambleText(text, SampleKey);
    QCOMPARE(scrambled.size(), text.size());
    QVERIFY(!scrambled.contains('\0'));
    QCOMPARE(UnscrambleText(scrambled, SampleKey), text);
}

void PathTextTest::scrambleWrapsBy255_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("scrambled");
    const int v = 'v'; // the key's first character
    // The key's first character is 118, so 137 gives 255 and 138 gives 1: sums wrap by 255, not
    // 256, which keeps results in 1..255. Code 255 gives 255 + 118 - 255 = 118.
    QTest::newRow("sum 255 stays 255") << 255 - v << 255;
    QTest::newRow("sum 256 becomes 1") << 256 - v << 1;
    QTest::newRow("highest code") << 255 << 255 + v - 255;
}

void PathTextTest::scrambleWrapsBy255()
{
    QFETCH(int, code);
    QFETCH(int, scrambled);
    const QByteArray text(1, char(code));
    // The cast to unsigned char keeps codes above 127 from comparing as negative numbers.
    QCOMPARE(int(static_cast<unsigned char>(ScrambleText(text, SampleKey).at(0))), scrambled);
    QCOMPARE(UnscrambleText(ScrambleText(text, SampleKey), SampleKey), text);
}

void PathTextTest::printableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    // A name without control characters, even one with non-ASCII letters and quotes, is printed
    // unquoted. Any name that has a control character is quoted, and its quote and backslash are
    // escaped.
    QTest::newRow("plain name unchanged") << "/books/Café 'one'.djvu"
                                          << "/books/Café 'one'.djvu";
    QTest::newRow("line break") << "a\nb.djvu"
                                << "'a\\nb.djvu'";
    QTest::newRow("carriage return and tab") << "a\r\tb"
                                             << "'a\\r\\tb'";
    QTest::newRow("escape sequence") << "a\x1b[2Jb"
                                     << "'a\\x1b[2Jb'";
    QTest::newRow("quote and backslash inside a quoted name") << "it's\\\n"
                                                              << "'it\\'s\\\\\\n'";
    // C1 controls and the Unicode line separator count as control characters too, and are printed
    // as hex escapes.
    QTest::newRow("C1 control and line separator") << QStringLiteral("a\u0085b\u2028") << "'a\\x85b\\u2028'";
}

// A name that holds a control character cannot pass for a line of its own.
void PathTextTest::printableText()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    // The global qualifier calls the free function rather than this slot of the same name.
    QCOMPARE(::printableText(text), printed);
}

// This builds a main that runs the slots without a GUI application. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(PathTextTest)
#include "test_pathtext.moc"

/*
 * Reads the batch converter's command line into BatchOptions, builds the command line for a child
 * process from those options, and writes the help text and the reader list. Parser walks the
 * arguments once, sorting each one into an input or an option. An option that needs a value may
 * consume the next argument, and the first error ends the walk, so BatchOptions carries at most
 * one message. childArguments writes options back in forms the same parser reads, so a child gets
 * the settings already resolved.
 */
#include "batch/batchoptions.h"

#include "convert/ocrlanguages.h"
#include "convert/readers.h"
#include "convert/screens.h"
#include "convert/typesizes.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Deployment moves the current folder, so every path the run gets is absolute.
// An empty name stays empty: it must not quietly mean the current folder.
QString absolute(const QString &path)
{
    if (path.isEmpty())
        return path;
    // Example: "books/../a.djvu" read in the folder /work becomes /work/a.djvu; cleanPath drops
    // the "..", and on Windows the separators become backslashes.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString knownScreens()
{
    QStringList keys;
    // The keys of commonScreens joined with ", ", for the --device messages.
    for (const ScreenChoice &choice : commonScreens())
        keys << choice.key;
    return keys.join(QStringLiteral(", "));
}

QString screenText(const QSize &size)
{
    // The WIDTHxHEIGHT form that --device reads back, e.g. 1072x1448; childArguments passes a
    // screen this way.
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Reads the options one by one; an option's value comes after it or after
// "=" ("--out DIR", "--out=DIR").
class Parser {
public:
    Parser(const QStringList &arguments, const QList<bool> &wellEncoded)
        : m_arguments(arguments)
        , m_wellEncoded(wellEncoded)
    {
    }

    BatchOptions parse()
    {
        // Once "--" is seen, every later argument is an input, even one starting with "-".
        bool optionsEnded = false;
        // Index 0, the program's own name, is skipped. The loop stops at the first error and
        // leaves later arguments unread. value() may move m_index onto the next argument, and the
        // loop's ++m_index then steps past it.
        for (m_index = 1; m_index < m_arguments.size() && m_options.error.isEmpty(); ++m_index) {
            const QString &argument = m_arguments.at(m_index);
            // A lone "-" and anything not starting with "-" are inputs.
            if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(u'-'))
                addInput(argument);
            else if (argument == QLatin1String("--"))
                optionsEnded = true;
            else
                option(argument);
        }
        return m_options;
    }

private:
    void addInput(const QString &argument)
    {
        // wellEncoded runs parallel to the arguments, and an index beyond its end counts as well
        // encoded. Inputs flagged false go to misnamedInputs instead, still made absolute.
        const bool wellEncoded = m_index >= m_wellEncoded.size() || m_wellEncoded.at(m_index);
        if (wellEncoded)
            m_options.inputs << absolute(argument);
        else
            m_options.misnamedInputs << absolute(argument);
    }

    void option(const QString &argument)
    {
        const qsizetype equals = argument.indexOf(u'=');
        // Only a "--" option is split at "=": "--out=DIR" gives the name "--out", while "-o=DIR"
        // stays whole and becomes an unknown option.
        const QString name = argument.startsWith(QLatin1String("--")) && equals > 0 ? argument.left(equals) : argument;
        if (name == QLatin1String("--help") || name == QLatin1String("-h"))
            m_options.help = true;
        else if (name == QLatin1String("--version"))
            m_options.version = true;
        else if (name == QLatin1String("--list-devices"))
            m_options.listDevices = true;
        else if (name == QLatin1String("--trim"))
            m_options.book.trimMargins = true;
        else if (name == QLatin1String("--split-spreads"))
            m_options.book.splitSpreads = true;
        else if (name == QLatin1String("--reflow")) {
            // A scale already set is kept, so "--type-scale 2 --reflow" and "--reflow --type-scale
            // 2" both end at 2; a nonzero typeScale is the only trace --reflow leaves.
            if (m_options.book.typeScale == 0)
                m_options.book.typeScale = DefaultTypeScale;
        } else if (name == QLatin1String("--type-scale"))
            typeScale(argument, name);
        else if (name == QLatin1String("--ocr"))
            ocr(argument, name);
        else if (name == QLatin1String("--skip-existing"))
            m_options.skipExisting = true;
        else if (name == QLatin1String("--verbose"))
            m_options.verbose = true;
        else if (name == QLatin1String("--report-protocol"))
            m_options.reportProtocol = true;
        else if (name == QLatin1String("--out") || name == QLatin1String("-o"))
            outputFolder(argument, name);
        else if (name == QLatin1String("--format"))
            format(argument, name);
        else if (name == QLatin1String("--device"))
            device(argument, name);
        else if (name == QLatin1String("--jobs") || name == QLatin1String("-j"))
            jobs(argument, name);
        else
            m_options.error = QStringLiteral("unknown option %1").arg(argument);
        // A value after "=" is an error unless the handler took one, so "--trim=yes" gives "--trim
        // takes no value". The check is skipped when an error already exists, so an unknown option
        // keeps its own message. The flag is reset for the next option.
        if (m_options.error.isEmpty() && name != argument && !m_takesValue)
            m_options.error = QStringLiteral("%1 takes no value").arg(name);
        m_takesValue = false;
    }

    // --type-scale X: reflowed, the type X times the fitted page's.
    void typeScale(const QString &argument, const QString &name)
    {
        const std::optional<QString> text = value(argument, name, QStringLiteral("a number"));
        if (!text)
            return;
        // A scale that parseTypeScale refuses is reported with the range from SmallestTypeScale to
        // LargestTypeScale.
        if (const std::optional<double> scale = parseTypeScale(*text))
            m_options.book.typeScale = *scale;
        else
            m_options.error = QStringLiteral("%1 needs a number from %2 to %3, not %4")
                                  .arg(name, typeScaleText(SmallestTypeScale), typeScaleText(LargestTypeScale), *text);
    }

    // The value of an option that needs one, or nothing (and the error).
    std::optional<QString> value(const QString &argument, const QString &name, const QString &missing)
    {
        // Set before any check, so option() accepts the "=" form for this name even when the value
        // turns out bad.
        m_takesValue = true;
        QString text;
        // After "=", the value is the rest of the argument. Otherwise the next argument is taken
        // whole, even one starting with "-", and m_index moves onto it so that parse does not read
        // it again.
        if (argument != name) {
            text = argument.mid(name.size() + 1);
        } else if (m_index + 1 < m_arguments.size()) {
            text = m_arguments.at(++m_index);
        }
        // An empty value, as in "--out=", and a missing one at the end of the line both give "NAME
        // needs WHAT".
        if (text.isEmpty()) {
            m_options.error = QStringLiteral("%1 needs %2").arg(name, missing);
            return std::nullopt;
        }
        return text;
    }

    // "--ocr" alone reads in the document's language; a list of languages
    // comes only after "=", since the next argument may be a document.
    void ocr(const QString &argument, const QString &name)
    {
        // Counts as taking a value, so "--ocr=de,en" passes option()'s check; a bare "--ocr"
        // leaves ocrLanguages as it was.
        m_takesValue = true;
        m_options.book.recogniseText = true;
        if (argument == name)
            return;
        const OcrLanguages languages = parseOcrLanguages(argument.mid(name.size() + 1));
        // The languages' error, if there is one, becomes the parse error and ends the loop; the
        // names are kept either way.
        m_options.error = languages.error;
        m_options.book.ocrLanguages = languages.names;
    }

    void outputFolder(const QString &argument, const QString &name)
    {
        // An empty folder name must not quietly mean the current folder or
        // the file-system root.
        if (const std::optional<QString> folder = value(argument, name, QStringLiteral("a folder")))
            m_options.outputFolder = absolute(*folder) + separatorText();
    }

    void format(const QString &argument, const QString &name)
    {
        const std::optional<QString> text = value(argument, name, QStringLiteral("mobi, azw3 or epub"));
        if (!text)
            return;
        // parseBookFormat decides which names count; any other text is an error.
        if (const std::optional<BookFormat> format = parseBookFormat(*text))
            m_options.book.format = *format;
        else
            m_options.error = QStringLiteral("unknown format %1 (mobi, azw3 or epub)").arg(*text);
    }

    void device(const QString &argument, const QString &name)
    {
        const std::optional<QString> text = value(argument, name,
            QStringLiteral("a reader's id (see --list-devices), a screen: %1, or WIDTHxHEIGHT").arg(knownScreens()));
        if (!text)
            return;
        // screenFromText resolves the text to a pixel size; the error lists the common screens and
        // the range from MinScreenSide to MaxScreenSide.
        if (const std::optional<QSize> screen = screenFromText(*text))
            m_options.book.screen = *screen;
        else
            m_options.error = QStringLiteral(
                "unknown screen %1 (a reader's id from --list-devices, %2, or WIDTHxHEIGHT from %3 to %4 pixels)")
                                  .arg(*text, knownScreens())
                                  .arg(MinScreenSide)
                                  .arg(MaxScreenSide);
    }

    void jobs(const QString &argument, const QString &name)
    {
        const QString range = QStringLiteral("a number from 1 to %1").arg(MaxJobs);
        const std::optional<QString> text = value(argument, name, range);
        if (!text)
            return;
        bool number = false;
        const int count = text->toInt(&number);
        // toInt accepts a leading "+", so that case is refused explicitly: "+4" is an error, while
        // "4" gives 4 jobs when MaxJobs allows it. "0", "-3" and "x" fail the range or number
        // check.
        if (number && count >= 1 && count <= MaxJobs && !text->startsWith(u'+'))
            m_options.jobs = count;
        else
            m_options.error = QStringLiteral("%1 needs %2").arg(name, range);
    }

    // References to the caller's lists; the Parser lives only inside parseBatchOptions, while
    // those lists exist.
    const QStringList &m_arguments;
    const QList<bool> &m_wellEncoded;
    // The argument being read; it is a member so that value() can advance it.
    qsizetype m_index = 1;
    // Set by a handler that consumed a value, then read and reset by option().
    bool m_takesValue = false;
    BatchOptions m_options;
};

} // namespace

BatchOptions parseBatchOptions(const QStringList &arguments, const QList<bool> &wellEncoded)
{
    // A fresh Parser for each call, so no state carries over between command lines.
    return Parser(arguments, wellEncoded).parse();
}

QStringList childArguments(const BatchOptions &options, const QStringList &documents)
{
    // The child always gets --report-protocol and an explicit --format with the format's file
    // extension; skipExisting and jobs are not passed on.
    QStringList arguments { QStringLiteral("--report-protocol"), QStringLiteral("--format"),
        fileExtension(options.book.format) };
    // outputFolder is already absolute with its trailing separator, so the child writes to the
    // same folder whatever its current folder is.
    if (!options.outputFolder.isEmpty())
        arguments << QStringLiteral("--out") << options.outputFolder;
    // The screen goes as WIDTHxHEIGHT, not as a reader id the user may have given, so the child
    // parses only a size.
    if (!options.book.screen.isEmpty())
        arguments << QStringLiteral("--device") << screenText(options.book.screen);
    if (options.book.trimMargins)
        arguments << QStringLiteral("--trim");
    if (options.verbose)
        arguments << QStringLiteral("--verbose");
    if (options.book.splitSpreads)
        arguments << QStringLiteral("--split-spreads");
    // A nonzero typeScale is all that --reflow leaves behind, so --type-scale alone carries reflow
    // to the child.
    if (options.book.typeScale > 0)
        arguments << QStringLiteral("--type-scale") << typeScaleText(options.book.typeScale);
    // Languages go after "=" because the child's parser reads them only there.
    if (options.book.recogniseText)
        arguments << (options.book.ocrLanguages.isEmpty() ? QStringLiteral("--ocr")
                                                          : QStringLiteral("--ocr=") + options.book.ocrLanguages);
    // The documents come after "--", so a name starting with "-" stays a name.
    arguments << QStringLiteral("--") << documents;
    return arguments;
}

QString batchUsage()
{
    QString screens;
    // Each common screen gets one help line, its key left-aligned in 7 columns (a negative field
    // width pads on the right) and then its text; these lines fill %1.
    for (const ScreenChoice &choice : commonScreens())
        screens += QStringLiteral("             %1  %2\n").arg(choice.key, -7).arg(choice.text);
    return QStringLiteral("Usage: quarvel-convert [OPTION]... FILE-OR-FOLDER...\n"
                          "\n"
                          "Converts DjVu documents into e-books with Quarvel's tool chain.\n"
                          "\n"
                          "  FILE     a document, converted as given\n"
                          "  FOLDER   every .djvu and .djv file (any letter case) in the folder and\n"
                          "           in all folders below it\n"
                          "A document named more than once is converted once.\n"
                          "\n"
                          "  -o, --out DIR\n"
                          "           write the e-books into DIR (it must exist); without it each\n"
                          "           e-book is written beside its source\n"
                          "  --format mobi|azw3|epub\n"
                          "           the e-book format (default: mobi); AZW3 and EPUB carry the\n"
                          "           document's text layer over every page, so a reader can search,\n"
                          "           select and look up its words; MOBI holds the page pictures only\n"
                          "  --device READER-OR-SCREEN\n"
                          "           fit every page to an e-reader's screen: a reader's id from\n"
                          "           --list-devices (paperwhite-5, clara-bw, ...), a screen, one of\n"
                          "%1"
                          "           or WIDTHxHEIGHT in pixels (default: no fitting, pages as large\n"
                          "           as the format allows)\n"
                          "  --list-devices\n"
                          "           list the e-readers --device knows, one a line: its id, maker,\n"
                          "           model, screen size and pixels per inch\n"
                          "  --trim   crop each page's empty margins first (default: keep them)\n"
                          "  --split-spreads\n"
                          "           make a scan of two pages side by side (landscape, a white\n"
                          "           gutter in the middle) two pages, the left one first, the right\n"
                          "           one first where the document's metadata says it reads from\n"
                          "           right to left (its language or direction); pages without a\n"
                          "           gutter stay whole (default: every scan stays one page)\n"
                          "  --reflow\n"
                          "           lay the words of every page out again on pages of the screen\n"
                          "           (--device, else a 6-inch screen of 1072x1448) in larger type,\n"
                          "           the text layer following the words (default: pages as scanned)\n"
                          "  --type-scale X\n"
                          "           reflow with an x-height X times that of the page fitted to the\n"
                          "           same screen, from 1 to 4 (--reflow alone: 1.6)\n"
                          "  --ocr[=LANGUAGES]\n"
                          "           recognise the text of every page that has no text layer of its\n"
                          "           own (with Tesseract), so that the EPUB or AZW3 can be searched;\n"
                          "           pages with a text layer keep it. LANGUAGES: ISO 639 codes or\n"
                          "           Tesseract's names, separated by commas (de,en or deu+eng); without\n"
                          "           them the document's metadata language, else English. A language\n"
                          "           whose Tesseract pack is not installed stops the command before\n"
                          "           it starts. Needs --format epub or azw3\n"
                          "  --skip-existing\n"
                          "           leave out every document whose e-book (the name this run would\n"
                          "           give it) exists and is newer than the document, so a stopped\n"
                          "           run can be resumed\n"
                          "  -j, --jobs N\n"
                          "           convert N documents at once, each in a process of its own,\n"
                          "           the largest first (default: 1)\n"
                          "  --verbose\n"
                          "           failure reasons also quote what the DjVu decoder said, after\n"
                          "           the plain reason in parentheses\n"
                          "  -h, --help\n"
                          "           show this text\n"
                          "  --version\n"
                          "           show the program's version\n"
                          "\n"
                          "Progress goes to the standard error, the closing counts and every failure\n"
                          "with its reason to the standard output. An e-book named like its source\n"
                          "replaces an older one only when the new conversion succeeds.\n"
                          "\n"
                          "Exit status:\n"
                          "  0    every document was converted (or skipped as up to date)\n"
                          "  1    some document could not be converted (missing, unreadable, damaged),\n"
                          "       or its e-book holds placeholders for pages that could not be read\n"
                          "  2    nothing was done because of the command line: a wrong option, no\n"
                          "       documents found, no such output folder\n"
                          "  130  stopped by Ctrl-C or a signal (SIGINT, SIGTERM, SIGHUP)\n")
        .arg(screens);
}

QString deviceList()
{
    QString list;
    // One line per reader, with columns left-aligned by negative field widths: id 20, maker 10,
    // model 26, screen inches with a " sign 5, WIDTHxHEIGHT 9, then ppi.
    for (const EReader &reader : eReaders()) {
        const QString size = QStringLiteral("%1x%2").arg(reader.screen.width()).arg(reader.screen.height());
        list += QStringLiteral("%1  %2  %3  %4  %5  %6 ppi\n")
                    .arg(reader.id, -20)
                    .arg(reader.maker, -10)
                    .arg(reader.model, -26)
                    .arg(reader.inches + u'"', -5)
                    .arg(size, -9)
                    .arg(reader.ppi);
    }
    return list;
}

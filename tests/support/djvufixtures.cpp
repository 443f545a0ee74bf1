/*
 * Builds DjVu documents for tests by drawing pages in memory, writing them as PBM or PPM, and
 * running DjVuLibre's command-line tools and minidjvu through runTool, all inside temporary
 * folders. makePage turns one FixturePage into a single-page file, and makeMultiPageDjVu bundles
 * those pages with djvm. The other builders start from that output: they make an indirect
 * document, write new component names into its DIRM chunk, or damage page chunks. djvused scripts
 * add an outline, metadata, page titles and text layers. renderWithDdjvu renders a page back to
 * raw pixels for comparison. On failure the functions return an empty path or false.
 */
#include "support/djvufixtures.h"
#include "support/lcg.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

namespace DjVuFixtures {
namespace {

    // Waits up to a minute for the process to finish. An empty workingDir leaves the current
    // directory in use. It fails on a failed start, a timeout, a crash or a non-zero exit, and
    // logs stderr in the last two cases. Standard output is read only when output is given.
    bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
        const QString &workingDir = {})
    {
        QProcess process;
        process.setWorkingDirectory(workingDir);
        process.start(program, arguments);
        if (!process.waitForStarted() || !process.waitForFinished(60000)) {
            qWarning() << program << "could not run:" << process.errorString();
            return false;
        }
        if (output)
            *output = process.readAllStandardOutput();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning() << program << arguments << "failed:" << process.readAllStandardError();
            return false;
        }
        return true;
    }

    // A page drawn as grey levels (0 black, 255 white); bitonal pages use only
    // the two ends, colour pages keep three channels.
    struct Canvas {
        // Pixels are stored row after row, with channels bytes per pixel.
        int width;
        int height;
        int channels;
        QByteArray pixels;

        // Every byte starts at 255, so a new canvas is white.
        Canvas(int w, int h, int c)
            : width(w)
            , height(h)
            , channels(c)
            , pixels(w * h * c, char(255))
        {
        }

        // The rectangle is clipped to the canvas, so parts off the page are dropped. On a
        // one-channel canvas only r is written.
        void fill(int x0, int y0, int w, int h, int r, int g, int b)
        {
            for (int y = qMax(0, y0); y < qMin(height, y0 + h); ++y) {
                for (int x = qMax(0, x0); x < qMin(width, x0 + w); ++x) {
                    char *p = pixels.data() + (y * width + x) * channels;
                    p[0] = char(r);
                    if (channels == 3) {
                        p[1] = char(g);
                        p[2] = char(b);
                    }
                }
            }
        }
    };

    // Lines of "words" made of strokes, like a page of print, under a row of
    // page-number marks.
    void drawTextPage(Canvas &canvas, int pageNumber)
    {
        // The unit scales the strokes with the page width and is at least 2 pixels. For example, a
        // width of 1500 gives a unit of 10.
        const int unit = qMax(2, canvas.width / 150);
        for (int mark = 0; mark < pageNumber; ++mark)
            canvas.fill(unit * 4 + mark * unit * 4, unit * 3, unit * 3, unit * 3, 0, 0, 0);
        Lcg random { quint32(pageNumber) };
        // Rows are 6 units apart and start 10 units down. They stop before a row would come within
        // 4 units of the bottom edge.
        for (int y = unit * 10; y + unit * 4 < canvas.height - unit * 4; y += unit * 6) {
            int x = unit * 4;
            while (x < canvas.width - unit * 12) {
                const int letters = 2 + random.next(7);
                for (int letter = 0; letter < letters && x < canvas.width - unit * 6; ++letter) {
                    // Every letter ends on the same baseline at 5 units below y. Tall letters are
                    // 5 units high and short ones 3.
                    const int tall = random.next(3) == 0 ? unit * 5 : unit * 3;
                    canvas.fill(x, y + unit * 5 - tall, unit, tall, 0, 0, 0);
                    if (random.next(2))
                        canvas.fill(x, y + unit * 2, unit * 2, unit, 0, 0, 0);
                    x += unit * 3;
                }
                // Three more units of space are added after each word.
                x += unit * 3;
            }
        }
    }

    // Soft gradients with a few solid shapes: what a photograph or a coloured
    // plate gives the wavelet coder.
    void drawColourPage(Canvas &canvas, int pageNumber)
    {
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                char *p = canvas.pixels.data() + (y * canvas.width + x) * 3;
                // Red rises from left to right and green from top to bottom. Blue is fixed per
                // page: page 1 gives 188 and page 3 gives (180 + 128) % 256 = 52.
                p[0] = char(255 * x / canvas.width);
                p[1] = char(255 * y / canvas.height);
                p[2] = char((pageNumber * 60 + 128) % 256);
            }
        }
        Lcg random { quint32(pageNumber) + 1000u };
        for (int shape = 0; shape < 6; ++shape) {
            const int w = canvas.width / 8 + random.next(canvas.width / 4);
            const int h = canvas.height / 8 + random.next(canvas.height / 4);
            // Origins are drawn within width minus w and height minus h, so each shape starts on
            // the page. fill() clips any overflow.
            canvas.fill(random.next(canvas.width - w), random.next(canvas.height - h), w, h, random.next(256),
                random.next(256), random.next(256));
        }
        const int unit = qMax(2, canvas.width / 100);
        for (int mark = 0; mark < pageNumber; ++mark)
            canvas.fill(unit * 2 + mark * unit * 3, unit * 2, unit * 2, unit * 2, 0, 0, 0);
    }

    bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        // A short write counts as failure.
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    // djvused reads C-like quoted strings.
    QString quoted(QString text)
    {
        // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is
        // not doubled again. For example, a"b becomes "a\"b".
        return QLatin1Char('"')
            + text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""))
            + QLatin1Char('"');
    }

    // PBM (P4): one bit a pixel, 1 is black, rows padded to whole bytes.
    QByteArray toPbm(const Canvas &canvas)
    {
        QByteArray data
            = QByteArray("P4\n") + QByteArray::number(canvas.width) + ' ' + QByteArray::number(canvas.height) + '\n';
        // Rows round up to whole bytes. For example, a width of 10 gives 2 bytes per row.
        const int rowBytes = (canvas.width + 7) / 8;
        for (int y = 0; y < canvas.height; ++y) {
            QByteArray row(rowBytes, '\0');
            for (int x = 0; x < canvas.width; ++x) {
                // Grey below 128 is black. Bit 0x80 of each byte is its leftmost pixel, so x = 9
                // sets bit 0x40 of byte 1.
                if (uchar(canvas.pixels[y * canvas.width + x]) < 128)
                    row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
            }
            data += row;
        }
        return data;
    }

    QByteArray toPpm(const Canvas &canvas)
    {
        // P6 with maxval 255 takes raw RGB triples, which is exactly the canvas's three-channel
        // layout.
        return QByteArray("P6\n") + QByteArray::number(canvas.width) + ' ' + QByteArray::number(canvas.height)
            + "\n255\n" + canvas.pixels;
    }

    QString makePage(const QString &workDir, const FixturePage &page, int pageNumber)
    {
        // Four-digit zero-padded names, such as page0007, keep the files in page order.
        const QString base = workDir + QStringLiteral("/page%1").arg(pageNumber, 4, 10, QLatin1Char('0'));
        const QString djvu = base + QStringLiteral(".djvu");
        const QString dpi = QString::number(page.dpi);
        if (page.kind == PageKind::Blank) {
            // A blank page is only an INFO chunk, giving its width, height and resolution, with no
            // picture.
            const QString info = QStringLiteral("INFO=%1,%2,%3").arg(page.width).arg(page.height).arg(page.dpi);
            if (!runTool("djvumake", { djvu, info }))
                return {};
        } else if (page.kind == PageKind::Bitonal) {
            Canvas canvas(page.width, page.height, 1);
            drawTextPage(canvas, pageNumber);
            // Bitonal pages are coded by cjb2 and colour pages by c44. Both take the page's dpi.
            if (!writeFile(base + ".pbm", toPbm(canvas)) || !runTool("cjb2", { "-dpi", dpi, base + ".pbm", djvu }))
                return {};
        } else {
            Canvas canvas(page.width, page.height, 3);
            drawColourPage(canvas, pageNumber);
            if (!writeFile(base + ".ppm", toPpm(canvas)) || !runTool("c44", { "-dpi", dpi, base + ".ppm", djvu }))
                return {};
        }
        return djvu;
    }

} // namespace

QList<FixturePage> pagesOf(PageKind kind, int count, int width, int height, int dpi)
{
    // Gives count identical page descriptions.
    return QList<FixturePage>(count, FixturePage { kind, width, height, dpi });
}

QString makeMultiPageDjVu(const QString &dir, const QList<FixturePage> &pages, const QString &name)
{
    // Single-page files live in a temporary folder that is removed on return. Only the bundled
    // document stays in dir.
    QTemporaryDir work(dir + QStringLiteral("/pages-XXXXXX"));
    if (!work.isValid() || pages.isEmpty())
        return {};
    QStringList arguments { QStringLiteral("-c"), dir + QLatin1Char('/') + name + QStringLiteral(".djvu") };
    for (int i = 0; i < pages.size(); ++i) {
        // Pages are numbered from 1. The number sets the marks drawn and the random seed.
        const QString page = makePage(work.path(), pages[i], i + 1);
        if (page.isEmpty())
            return {};
        arguments << page;
    }
    // arguments[1] is the output path, so it doubles as the returned path.
    return runTool(QStringLiteral("djvm"), arguments) ? arguments[1] : QString();
}

QString makeBitonalDjVu(const QString &dir, int pages, const QString &name)
{
    return makeMultiPageDjVu(dir, pagesOf(PageKind::Bitonal, pages), name);
}

QString makeColourDjVu(const QString &dir, int pages, const QString &name)
{
    return makeMultiPageDjVu(dir, pagesOf(PageKind::Colour, pages), name);
}

QString makeIndirectDjVu(const QString &dir, int pages, const QString &name)
{
    // The bundled copy is made in a temporary folder, so only the indirect form survives. djvmcvt
    // -i splits it into the folder dir/name, with index.djvu as the index.
    QTemporaryDir work(dir + QStringLiteral("/bundle-XXXXXX"));
    const QString bundled = work.isValid() ? makeBitonalDjVu(work.path(), pages, name) : QString();
    const QString folder = dir + QLatin1Char('/') + name;
    if (bundled.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString index = folder + QStringLiteral("/index.djvu");
    return runTool(QStringLiteral("djvmcvt"), { QStringLiteral("-i"), bundled, folder, QStringLiteral("index.djvu") })
        ? index
        : QString();
}

bool renameIndirectFiles(const QString &indexPath, const QList<QByteArray> &names)
{
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = index.readAll();
    index.close();
    // AT&T FORM:DJVM, then DIRM: a flags byte, the file count and the
    // compressed sizes, flags and names.
    if (!data.startsWith("AT&TFORM") || data.mid(12, 8) != "DJVMDIRM")
        return false;
    const quint32 length = qFromBigEndian<quint32>(data.constData() + 20);
    const QByteArray directory = data.mid(24, length);
    // Chunks are padded to an even length, so an odd length skips one extra byte before the
    // remaining chunks.
    const QByteArray rest = data.mid(24 + length + (length & 1));
    // The directory opens with a flags byte and a big-endian 16-bit file count. The names to write
    // must match that count.
    const int count = qFromBigEndian<quint16>(directory.constData() + 1);
    if (directory.size() < 3 || (directory[0] & 0x80) || count != names.size())
        return false;
    QTemporaryDir work;
    const QString packed = work.filePath(QStringLiteral("packed"));
    const QString plain = work.filePath(QStringLiteral("plain"));
    // Everything after those 3 bytes is BZZ-compressed and is unpacked with bzz -d.
    if (!writeFile(packed, directory.mid(3))
        || !runTool(QStringLiteral("bzz"), { QStringLiteral("-d"), packed, plain }))
        return false;
    QFile decoded(plain);
    if (!decoded.open(QIODevice::ReadOnly))
        return false;
    // The decoded data holds 3 size bytes per file, then 1 flag byte per file, then the names.
    // Keeping 4 × count bytes drops the old names. The mask below keeps only the low six bits of
    // each flag byte.
    QByteArray records = decoded.readAll().left(4 * count);
    // Each file by its id alone: no separate name or title.
    for (int i = 3 * count; i < records.size(); ++i)
        records[i] = char(records[i] & 0x3f);
    // Each new name is written in directory order and ends with a NUL.
    for (const QByteArray &name : names)
        records += name + '\0';
    if (!writeFile(plain, records) || !runTool(QStringLiteral("bzz"), { QStringLiteral("-e"), plain, packed }))
        return false;
    QFile encoded(packed);
    if (!encoded.open(QIODevice::ReadOnly))
        return false;
    // The flags byte and file count are kept unchanged ahead of the recompressed data.
    QByteArray newDirectory = directory.left(3) + encoded.readAll();
    QByteArray body = "DJVMDIRM";
    body += QByteArray(4, '\0');
    // The DIRM size sits after the eight bytes of "DJVMDIRM".
    qToBigEndian<quint32>(quint32(newDirectory.size()), body.data() + 8);
    body += newDirectory;
    if (newDirectory.size() & 1)
        body += '\0';
    body += rest;
    QByteArray file = "AT&TFORM" + QByteArray(4, '\0');
    // The FORM size counts everything after its own field: "DJVM" and every chunk.
    qToBigEndian<quint32>(quint32(body.size()), file.data() + 8);
    return writeFile(indexPath, file + body);
}

QString makeSharedDictionaryDjVu(const QString &dir, int pages, int pagesPerDictionary, Bundling bundling,
    const QString &name, int width, int height)
{
    QTemporaryDir work(dir + QStringLiteral("/pages-XXXXXX"));
    if (!work.isValid() || pages < 1)
        return {};
    // minidjvu groups this many pages around one shared dictionary.
    QStringList arguments { QStringLiteral("--pages-per-dict"), QString::number(pagesPerDictionary) };
    for (int page = 1; page <= pages; ++page) {
        Canvas canvas(width, height, 1);
        drawTextPage(canvas, page);
        const QString pbm = work.path() + QStringLiteral("/p%1.pbm").arg(page, 4, 10, QLatin1Char('0'));
        if (!writeFile(pbm, toPbm(canvas)))
            return {};
        arguments << pbm;
    }
    // minidjvu writes an indirect document's component files into its
    // working folder, whatever the index file's path.
    QString output = dir + QLatin1Char('/') + name + QStringLiteral(".djvu");
    QString workingDir = dir;
    // --indirect is prepended so it comes before the input files. The index is written into its
    // own folder, which also serves as minidjvu's working folder.
    if (bundling == Bundling::Indirect) {
        workingDir = dir + QLatin1Char('/') + name;
        if (!QDir().mkpath(workingDir))
            return {};
        output = workingDir + QStringLiteral("/index.djvu");
        arguments.prepend(QStringLiteral("--indirect"));
    }
    arguments << output;
    return runTool(QStringLiteral("minidjvu"), arguments, nullptr, workingDir) ? output : QString();
}

bool describeDjVu(const QString &djvuPath, const QString &outline, const QList<QPair<QString, QString>> &metadata,
    const QMap<int, QString> &pageTitles)
{
    QTemporaryDir work;
    QByteArray script;
    if (!outline.isEmpty()) {
        const QString file = work.path() + QStringLiteral("/outline.txt");
        if (!writeFile(file, outline.toUtf8()))
            return false;
        // encodeName gives the path in the local 8-bit form that djvused reads.
        script += "set-outline " + QFile::encodeName(file) + '\n';
    }
    if (!metadata.isEmpty()) {
        QByteArray lines;
        for (const auto &[key, value] : metadata)
            lines += key.toUtf8() + '\t' + quoted(value).toUtf8() + '\n';
        const QString file = work.path() + QStringLiteral("/meta.txt");
        if (!writeFile(file, lines))
            return false;
        // create-shared-ant comes first so that set-meta writes into a shared annotation.
        script += "create-shared-ant\nset-meta " + QFile::encodeName(file) + '\n';
    }
    for (auto title = pageTitles.cbegin(); title != pageTitles.cend(); ++title)
        script += "select " + QByteArray::number(title.key()) + "\nset-page-title " + quoted(title.value()).toUtf8()
            + '\n';
    const QString scriptFile = work.path() + QStringLiteral("/script.dsed");
    return writeFile(scriptFile, script)
        && runTool(QStringLiteral("djvused"), { QStringLiteral("-s"), QStringLiteral("-f"), scriptFile, djvuPath });
}

bool addTextLayer(const QString &djvuPath, const QList<FixtureText> &pages)
{
    QTemporaryDir work;
    // DjVu's zones: (kind xmin ymin xmax ymax ...), rows counted from the bottom.
    const auto zone = [](const char *kind, const QRect &box, int pageHeight) {
        return QStringLiteral("(%1 %2 %3 %4 %5")
            .arg(QLatin1String(kind))
            .arg(box.left())
            .arg(pageHeight - box.top() - box.height())
            .arg(box.left() + box.width())
            .arg(pageHeight - box.top());
    };
    QByteArray script;
    for (const FixtureText &page : pages) {
        QString layer = zone("page", QRect(QPoint(0, 0), page.pageSize), page.pageSize.height());
        for (const QList<FixtureWord> &line : page.lines) {
            QRect lineBox;
            for (const FixtureWord &word : line)
                lineBox = lineBox.united(word.box);
            layer += u'\n' + zone("line", lineBox, page.pageSize.height());
            for (const FixtureWord &word : line)
                layer += u' ' + zone("word", word.box, page.pageSize.height()) + u' ' + quoted(word.text) + u')';
            layer += u')';
        }
        layer += u')';
        // Each page's layer goes to its own file, named by page number and selected by that
        // number.
        const QString file = work.path() + QStringLiteral("/text%1.txt").arg(page.page);
        if (!writeFile(file, layer.toUtf8()))
            return false;
        script += "select " + QByteArray::number(page.page) + "\nset-txt " + QFile::encodeName(file) + '\n';
    }
    const QString scriptFile = work.path() + QStringLiteral("/script.dsed");
    return writeFile(scriptFile, script)
        && runTool(QStringLiteral("djvused"), { QStringLiteral("-s"), QStringLiteral("-f"), scriptFile, djvuPath });
}

QString makeDjVuWithBrokenPages(const QString &dir, int pages, const QList<int> &brokenPages, const QString &name)
{
    const QString path = makeBitonalDjVu(dir, pages, name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadWrite))
        return {};
    QByteArray data = file.readAll();
    // The n-th "Sjbz" chunk holds page n's bitonal picture; its first bytes
    // (the picture's size) stay readable so the page still announces itself.
    qsizetype at = -1;
    for (int page = 1; page <= pages; ++page) {
        // The search starts at 0 and each later one starts just past the previous hit, so the n-th
        // hit belongs to page n.
        at = data.indexOf("Sjbz", at + 1);
        if (at < 0)
            return {};
        if (!brokenPages.contains(page))
            continue;
        // The chunk's big-endian length follows its four-byte id.
        const qsizetype length = qFromBigEndian<quint32>(data.constData() + at + 4);
        // Bytes from 4 bytes into the chunk's data up to its end are overwritten with i × 37. The
        // file keeps its length.
        for (qsizetype i = at + 12; i < at + 8 + length; ++i)
            data[i] = char(i * 37);
    }
    // The data is the same length as before, so writing over it from the start replaces the file
    // in place.
    file.seek(0);
    return file.write(data) == data.size() ? path : QString();
}

bool djvuToolsAvailable()
{
    // Each of these five programs must be found on the search path.
    for (const char *tool : { "cjb2", "c44", "djvm", "djvumake", "ddjvu" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

bool minidjvuAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("minidjvu")).isEmpty();
}

namespace {

    QByteArray renderWithDdjvu(const QString &djvuPath, int page, int width, int height, int channels)
    {
        QTemporaryDir work;
        // Grey renders are written as PGM and colour renders as PPM.
        const QString format = channels == 3 ? QStringLiteral("ppm") : QStringLiteral("pgm");
        const QString image = work.path() + QStringLiteral("/page.") + format;
        // -aspect=no makes ddjvu render exactly width by height pixels.
        const QStringList arguments { QStringLiteral("-format=") + format, QStringLiteral("-page=%1").arg(page),
            QStringLiteral("-size=%1x%2").arg(width).arg(height), QStringLiteral("-aspect=no"), djvuPath, image };
        QFile file(image);
        if (!runTool(QStringLiteral("ddjvu"), arguments) || !file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = file.readAll();
        // Header: magic, width, height, maxval, each followed by one white space.
        int fields = 0;
        qsizetype at = 0;
        // Skips four whitespace-separated tokens. at then stops on the single whitespace byte
        // after maxval.
        while (fields < 4 && at < data.size()) {
            while (at < data.size() && QChar(data[at]).isSpace())
                ++at;
            while (at < data.size() && !QChar(data[at]).isSpace())
                ++at;
            ++fields;
        }
        const QByteArray pixels = data.mid(at + 1);
        // The pixel count must match the size asked for. For example, a 100 × 50 grey render must
        // be 5000 bytes, or an empty array is returned.
        return pixels.size() == qsizetype(width) * height * channels ? pixels : QByteArray();
    }

} // namespace

QByteArray renderGreyWithDdjvu(const QString &djvuPath, int page, int width, int height)
{
    return renderWithDdjvu(djvuPath, page, width, height, 1);
}

QByteArray renderRgbWithDdjvu(const QString &djvuPath, int page, int width, int height)
{
    return renderWithDdjvu(djvuPath, page, width, height, 3);
}

} // namespace DjVuFixtures

#include "book/mobireader.h"

#include "book/bookfault.h"
#include "book/imageprobe.h"
#include "book/kf8text.h"
#include "book/markupimages.h"
#include "book/mobiheader.h"
#include "book/mobiindex.h"
#include "book/mobitext.h"
#include "book/mobitoc.h"
#include "book/palmdatabase.h"
#include "book/placedwords.h"

namespace {

// NCX tags: the text position, and in KF8 the fragment and offset.
constexpr int PositionTag = 1;
constexpr int FragmentPositionTag = 6;

// Where the pictures are. MOBI 6 text names them by recindex, 1 for the
// header's first image record; KF8 names resources by kindle:embed number,
// 1 for the first resource record, counting every record from there
// (fonts and end markers too). In a joint file the KF8 part's resources
// continue from the MOBI 6 part's, which end at the BOUNDARY record.
class ResourceRecords {
public:
    void addRange(qint64 first, qint64 end) { m_ranges.append({ first, end }); }

    // The record of the 1-based resource number, or -1 when the book holds
    // no such resource.
    qint64 record(qint64 number) const
    {
        qint64 index = number - 1;
        if (index < 0)
            return -1;
        for (const auto &[first, end] : m_ranges) {
            if (index < end - first)
                return first + index;
            index -= end - first;
        }
        return -1;
    }

private:
    QList<QPair<qint64, qint64>> m_ranges;
};

qint64 firstResource(const MobiHeader &header, qint64 partStart)
{
    // Without a first image the resources start after the text.
    return partStart
        + (header.firstImage == MobiHeader::NoIndex ? qint64(header.textRecordCount) + 1 : qint64(header.firstImage));
}

// The resource number of an image tag, or -1 when the tag names none.
qint64 resourceNumber(const MarkupImage &image, bool kf8)
{
    bool isNumber = false;
    if (!kf8) {
        const qint64 number = image.recordIndex.toLongLong(&isNumber);
        return isNumber ? number : -1;
    }
    static const QByteArray Scheme = "kindle:embed:";
    if (!image.source.startsWith(Scheme))
        return -1;
    // Four (or more) base-32 digits, then "?mime=..." or nothing.
    QByteArray digits = image.source.mid(Scheme.size());
    digits.truncate(digits.indexOf('?') >= 0 ? digits.indexOf('?') : digits.size());
    const qint64 number = digits.left(10).toLongLong(&isNumber, 32);
    return isNumber && digits.size() <= 10 ? number : -1;
}

// The record of the KF8 part's header: 0 in an AZW3 book, the record after
// BOUNDARY in a joint file; -1 in a book of MOBI 6 alone.
qint64 kf8PartStart(const PalmDatabase &database, const MobiHeader &first)
{
    if (first.isKf8())
        return 0;
    if (const std::optional<quint32> start = first.exthNumber(Exth::Kf8Start); start && *start != MobiHeader::NoIndex
        && *start >= 1 && *start < quint32(database.recordCount()) && database.record(*start - 1) == "BOUNDARY")
        return *start;
    return -1;
}

// The words each XHTML file places over its first picture, one list per
// page as in an EPUB.
QList<QList<BookWord>> kf8PageText(const Kf8Text &text, const QList<qsizetype> &pagePositions)
{
    QList<QList<BookWord>> pageText(pagePositions.size());
    const QList<qsizetype> &starts = text.fileStarts();
    qsizetype page = 0;
    for (qsizetype file = 0; file < starts.size(); ++file) {
        const qsizetype end = file + 1 < starts.size() ? starts[file + 1] : text.markup().size();
        while (page < pagePositions.size() && pagePositions[page] < starts[file])
            ++page;
        if (page < pagePositions.size() && pagePositions[page] < end)
            pageText[page] = placedWords(QByteArrayView(text.markup()).sliced(starts[file], end - starts[file]));
    }
    return pageText;
}

QString printable(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes)
        text += (c >= 0x20 && c < 0x7F) ? QChar(c) : QChar(u'?');
    return text;
}

} // namespace

qint64 kf8PartStart(QByteArrayView file)
{
    const PalmDatabase database(file);
    return kf8PartStart(database, readMobiHeader(database.record(0)));
}

BookContents readMobiBook(QByteArrayView file, BookFormat format)
{
    const PalmDatabase database(file);
    if (database.typeCreator() != "BOOKMOBI")
        throw BookFault(
            QStringLiteral("not a MOBI book: a Palm database of type \"%1\"").arg(printable(database.typeCreator())));
    const MobiHeader first = readMobiHeader(database.record(0));

    // Which part to read.
    const qint64 kf8Start = kf8PartStart(database, first);
    qint64 partStart = 0;
    if (format == BookFormat::Azw3) {
        if (kf8Start < 0)
            throw BookFault(QStringLiteral("no KF8 part: a MOBI 6 book, not an AZW3 book"));
        partStart = kf8Start;
    }
    const MobiHeader header = partStart == 0 ? first : readMobiHeader(database.record(partStart));
    const bool kf8 = header.isKf8();

    ResourceRecords resources;
    if (kf8 && partStart > 0) {
        resources.addRange(firstResource(first, 0), partStart - 1);
        resources.addRange(firstResource(header, partStart), database.recordCount());
    } else {
        resources.addRange(firstResource(header, partStart), database.recordCount());
    }

    BookContents book;
    const QList<QByteArray> titles = header.exthValues(Exth::Title);
    book.title = (titles.isEmpty() ? header.fullName : header.decode(titles.first())).trimmed();
    for (const QByteArray &author : header.exthValues(Exth::Author)) {
        const QString name = header.decode(author).trimmed();
        if (!name.isEmpty())
            book.authors.append(name);
    }

    // The cover offset counts from the first resource.
    if (const std::optional<quint32> offset = header.exthNumber(Exth::CoverOffset);
        offset && *offset != MobiHeader::NoIndex) {
        const qint64 record = resources.record(qint64(*offset) + 1);
        if (record < 0)
            throw BookFault(QStringLiteral("the cover offset (%1) points past the last record").arg(*offset));
        book.cover = probeImage(database.record(record), QStringLiteral("record %1").arg(record));
        if (!book.cover)
            throw BookFault(QStringLiteral("the cover, record %1, is not an image").arg(record));
        book.cover->record = record;
    }

    const QByteArray rawText = readMobiText(database, partStart, header);
    std::optional<Kf8Text> kf8Text;
    if (kf8)
        kf8Text.emplace(database, partStart, header, rawText);
    const QByteArrayView markup = kf8 ? QByteArrayView(kf8Text->markup()) : QByteArrayView(rawText);

    // The pages are the pictures the text shows, not the records holding
    // pictures: those come in no particular order (calibre's follow its
    // manifest, not the pages), and calibre keeps the cover and a thumbnail
    // of it (EXTH 201 and 202) as records of their own that the text never
    // shows. A PDF of N page pictures made into MOBI or AZW3 gives N
    // pictures shown, one per page; with --cover two unshown records more.
    QList<qsizetype> pagePositions;
    for (const MarkupImage &image : findMarkupImages(markup)) {
        const qint64 number = resourceNumber(image, kf8);
        if (number < 0)
            continue; // not a picture of the book (a link elsewhere, a font)
        const qint64 record = resources.record(number);
        if (record < 0)
            throw BookFault(
                QStringLiteral("the text shows picture %1, past the last record the book holds").arg(number));
        const QString source = QStringLiteral("record %1").arg(record);
        std::optional<BookImage> page = probeImage(database.record(record), source);
        if (!page)
            throw BookFault(
                QStringLiteral("the text shows %1, which holds no JPEG, PNG, GIF or BMP image").arg(source));
        page->record = record;
        page->resource = number;
        book.pages.append(*page);
        pagePositions.append(image.position);
    }

    if (kf8Text)
        book.pageText = kf8PageText(*kf8Text, pagePositions);

    if (header.ncxIndex != MobiHeader::NoIndex) {
        const MobiIndex ncx(database, partStart + header.ncxIndex);
        const auto position = [&](const MobiIndex::Entry &entry) -> std::optional<qsizetype> {
            if (kf8Text && entry.has(FragmentPositionTag, 2)) {
                if (const auto found
                    = kf8Text->position(entry.value(FragmentPositionTag, 0), entry.value(FragmentPositionTag, 1)))
                    return found;
            }
            if (entry.has(PositionTag))
                return qsizetype(entry.value(PositionTag));
            return std::nullopt;
        };
        book.toc = readMobiToc(ncx, header, position, pagePositions);
    }
    book.readable = true;
    return book;
}

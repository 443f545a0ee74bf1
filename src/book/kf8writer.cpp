/*
 * Writes a fixed-layout KF8 book as a BOOKMOBI Palm database. addPage is called once per page, in
 * order. It appends the page's skeleton and fragment to one XHTML text, records where they lie,
 * and keeps the page picture and the largest page size seen so far. book then lays out the
 * records: text records, fragment and skeleton indexes, an optional NCX, picture resources, the
 * flow table and closing records. Last, it fills record 0 with the PalmDOC and MOBI headers and
 * EXTH metadata that point at those records, and wraps everything in the database.
 */
#include "book/kf8writer.h"

#include "book/bookfault.h"
#include "book/imageprobe.h"
#include "book/kf8index.h"
#include "book/kf8ncx.h"
#include "book/kf8pagemarkup.h"
#include "book/metadatalength.h"
#include "book/palmdoc.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>

namespace {

constexpr quint32 NoIndex = 0xFFFFFFFF;
constexpr qsizetype TextRecordSize = 4096;
constexpr quint32 PalmDocCompression = 2;
constexpr qsizetype MobiHeaderLength = 264;

void appendNumber(QByteArray &bytes, quint32 value, int width = 4)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// Overwrites width bytes at at, most significant first, so bytes must already reach at + width.
void putNumber(QByteArray &bytes, qsizetype at, quint32 value, int width = 4)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> ((width - 1 - i) * 8)) & 0xFF);
}

class Exth {
public:
    void add(quint32 type, const QByteArray &value)
    {
        // Each entry is its type, a length that includes these 8 header bytes, and then the value.
        appendNumber(m_entries, type);
        appendNumber(m_entries, quint32(value.size() + 8));
        m_entries += value;
        ++m_count;
    }
    void addNumber(quint32 type, quint32 value)
    {
        QByteArray bytes;
        appendNumber(bytes, value);
        add(type, bytes);
    }
    QByteArray block() const
    {
        QByteArray bytes("EXTH");
        appendNumber(bytes, quint32(m_entries.size() + 12));
        appendNumber(bytes, m_count);
        bytes += m_entries;
        // Always padded, by one byte at least, as Kindles expect.
        bytes.append(4 - bytes.size() % 4, '\0');
        return bytes;
    }

private:
    QByteArray m_entries;
    quint32 m_count = 0;
};

QByteArray mimeOf(const QByteArray &picture)
{
    const std::optional<BookImage> image = probeImage(picture, QStringLiteral("a page picture"));
    if (!image)
        throw BookFault(QStringLiteral("a page picture is no JPEG, PNG or GIF image"));
    return "image/" + image->format;
}

// How many bytes of the next record complete the last letter of this one:
// text records are cut every 4096 bytes, wherever a letter of UTF-8 ends.
qsizetype overlapAfter(QByteArrayView text, qsizetype end)
{
    // A UTF-8 letter has at most 4 bytes, so its lead byte is among the last 4 before end;
    // continuation bytes (10xxxxxx) are skipped.
    for (qsizetype lead = end - 1; lead >= std::max<qsizetype>(0, end - 4); --lead) {
        const quint8 byte = quint8(text[lead]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // For example, a 3-byte letter that starts at end - 1 gives 2. The clamp gives 0 when the
        // letter already ends before end, and it never reaches past the text.
        return std::clamp<qsizetype>(lead + length - end, 0, text.size() - end);
    }
    return 0;
}

// Text records: PalmDOC-compressed 4096-byte stretches, each followed by
// the bytes that complete its last letter and their count (the one trailing
// entry extra-data flag 1 announces).
QList<QByteArray> textRecords(const QByteArray &text)
{
    QList<QByteArray> records;
    for (qsizetype at = 0; at < text.size(); at += TextRecordSize) {
        const qsizetype end = std::min(text.size(), at + TextRecordSize);
        // Each 4096-byte stretch is compressed on its own; the overlap bytes follow uncompressed,
        // and a final byte holds their count.
        QByteArray record = compressPalmDoc(QByteArrayView(text).sliced(at, end - at));
        const qsizetype overlap = overlapAfter(text, end);
        record += text.mid(end, overlap);
        record += char(overlap);
        records.append(record);
    }
    return records;
}

QList<QByteArray> skeletonIndex(const QList<QPair<qsizetype, qsizetype>> &skeletons)
{
    // With every value doubled, tag 1 has 2 values under mask 3, and tag 6 has four values, two
    // per entry, under mask 12. So every control byte is 2 | 8 = 10, and the keys run
    // SKEL0000000000, SKEL0000000001 and so on.
    Kf8IndexWriter index({ { 1, 1, 3 }, { 6, 2, 12 } });
    for (qsizetype i = 0; i < skeletons.size(); ++i) {
        const quint32 start = quint32(skeletons[i].first);
        const quint32 length = quint32(skeletons[i].second);
        // Each value twice, as kindlegen writes them and Kindles read them.
        index.addEntry({ "SKEL" + QByteArray::number(i).rightJustified(10, '0'),
            { { 1, { 1, 1 } }, { 6, { start, length, start, length } } } });
    }
    return index.records();
}

// A date of the metadata ("YYYY", "YYYY-MM" or "YYYY-MM-DD") as the day
// Kindles and calibre read from EXTH 106: the first of what it leaves open.
QByteArray fullDate(const QString &date)
{
    QByteArray day = date.toUtf8();
    // "2021" becomes "2021-01-01", and "2021-05" becomes "2021-05-01".
    while (day.count('-') < 2)
        day += "-01";
    return day;
}

// The Palm database around the records: its name (the title in ASCII, as
// Kindles list files), type BOOKMOBI, and each record's offset.
QByteArray palmDatabase(const QString &title, const QList<QByteArray> &records)
{
    // The record count is stored in two bytes.
    if (records.size() > 0xFFFF)
        throw BookFault(
            QStringLiteral("the book would need %1 records, more than a Palm database holds").arg(records.size()));
    QByteArray name;
    for (const QChar c : title) {
        // The name stops at 31 characters, so the 32-byte name field always ends with at least one
        // NUL.
        if (name.size() == 31)
            break;
        // Only printable ASCII other than space is kept; every other character, space included,
        // becomes _.
        name += c.unicode() > 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '_';
    }
    QByteArray file = name.leftJustified(32, '\0', true);
    const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
    appendNumber(file, 0); // attributes and version
    appendNumber(file, now);
    appendNumber(file, now);
    file.append(16, '\0'); // backup date, modification number, app and sort info
    file += "BOOKMOBI";
    // Record unique ids run 0, 2, 4 and so on, so this is one more than the last id, 2 * (n - 1).
    appendNumber(file, quint32(2 * records.size() - 1));
    appendNumber(file, 0);
    appendNumber(file, quint32(records.size()), 2);
    // The header written so far is 78 bytes. The record list adds 8 bytes per record and then 2
    // zero bytes, so record 0 starts at 78 + 8n + 2.
    qint64 offset = file.size() + 8 * records.size() + 2;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (offset > 0xFFFFFFFFLL)
            throw BookFault(QStringLiteral("the book would be larger than 4 GB, more than its offsets reach"));
        appendNumber(file, quint32(offset));
        // The top byte, the record's attributes, stays 0; the lower three bytes hold the unique
        // id.
        appendNumber(file, quint32(2 * i) & 0xFFFFFF);
        offset += records[i].size();
    }
    file.append(2, '\0');
    for (const QByteArray &record : records)
        file += record;
    return file;
}

} // namespace

void Kf8Writer::addPage(const FixedLayoutPage &page)
{
    // Pages are numbered from 1 in the order they are added. book puts the pictures first among
    // the resources, in the same order, so page 1 links to kindle:embed:0001.
    const int number = int(m_pictures.size()) + 1;
    const QByteArray link = "kindle:embed:" + kf8Base32(quint32(number), 4) + "?mime=" + mimeOf(page.picture);
    const Kf8PageMarkup markup = kf8PageMarkup(page, number, link);
    Piece piece;
    piece.skeletonStart = m_text.size();
    piece.skeletonLength = markup.skeleton.size();
    // The fragment follows its skeleton directly in m_text, which is the layout a reader splices
    // back together by reading fragments right after their skeleton.
    piece.insertAt = piece.skeletonStart + markup.insertAt;
    piece.fragmentLength = markup.fragment.size();
    m_text += markup.skeleton;
    m_text += markup.fragment;
    m_pieces.append(piece);
    m_pictures.append(page.picture);
    m_width = std::max(m_width, page.width);
    m_height = std::max(m_height, page.height);
}

QByteArray Kf8Writer::book(const FixedLayoutMetadata &metadata) const
{
    if (m_pictures.isEmpty())
        throw BookFault(QStringLiteral("a book needs one page at least"));
    const QByteArray styleSheet = kf8PageStyleSheet();
    // The style sheet forms the second flow, after the XHTML of all pages; the flow table below
    // splits the text at m_text.size().
    const QByteArray text = m_text + styleSheet;

    // Record 0 holds the headers, which need the numbers of later records, so it is filled in only
    // after they are placed.
    QList<QByteArray> records { QByteArray() }; // record 0 comes last
    records += textRecords(text);
    const quint32 textRecordCount = quint32(records.size() - 1);
    const quint32 firstNonText = quint32(records.size());

    // Fragments: one a page, right after its body's start tag.
    Kf8IndexWriter fragments({ { 2, 1, 1 }, { 3, 1, 2 }, { 4, 1, 4 }, { 6, 2, 8 } });
    QList<QPair<qsizetype, qsizetype>> skeletons;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces[i];
        // The selector names the aid that kf8PageMarkup gives page i + 1, which is i in base 32.
        const quint32 selector = fragments.addString("P-//*[@aid='" + kf8Base32(quint32(i), 1) + "']");
        // The key is the insert position in decimal, padded to 10 digits; readers of the fragment
        // index parse it back from there.
        fragments.addEntry({ QByteArray::number(piece.insertAt).rightJustified(10, '0'),
            { { 2, { selector } }, { 3, { quint32(i) } }, { 4, { quint32(i) } },
                { 6, { 0, quint32(piece.fragmentLength) } } } });
        skeletons.append({ piece.skeletonStart, piece.skeletonLength });
    }
    const quint32 fragmentIndex = quint32(records.size());
    records += fragments.records();
    const quint32 skeletonIndexRecord = quint32(records.size());
    records += skeletonIndex(skeletons);

    quint32 ncxIndex = NoIndex;
    if (!metadata.outline.isEmpty()) {
        ncxIndex = quint32(records.size());
        QList<qsizetype> pageStarts;
        for (const Piece &piece : m_pieces)
            pageStarts.append(piece.insertAt);
        // Each outline entry starts at its page's fragment insert position and by default ends at
        // the end of the XHTML, before the style sheet.
        records += kf8NcxRecords(metadata.outline, pageStarts, m_text.size());
    }

    const quint32 firstResource = quint32(records.size());
    records += m_pictures;
    quint32 coverOffset = 0;
    // The cover comes after the pictures, so its offset among the resources is the page count.
    // Without a cover, offset 0 points to the first page's picture.
    if (!metadata.cover.isEmpty()) {
        coverOffset = quint32(m_pictures.size());
        records.append(metadata.cover);
    }
    const quint32 resourceCount = quint32(records.size()) - firstResource;

    const quint32 flowTable = quint32(records.size());
    // The pairs start at 12, right after this header. There are 2 flows: the XHTML from 0 to
    // m_text.size(), then the style sheet up to text.size().
    QByteArray fdst("FDST");
    appendNumber(fdst, 12);
    appendNumber(fdst, 2);
    appendNumber(fdst, 0);
    appendNumber(fdst, quint32(m_text.size()));
    appendNumber(fdst, quint32(m_text.size()));
    appendNumber(fdst, quint32(text.size()));
    records.append(fdst);
    const quint32 flis = quint32(records.size());
    records.append(QByteArray("FLIS\0\0\0\x08\0\x41\0\0\0\0\0\0\xff\xff\xff\xff\0\x01\0\x03\0\0\0\x03\0\0\0\x01"
                              "\xff\xff\xff\xff",
        36));
    const quint32 fcis = quint32(records.size());
    QByteArray fcisRecord("FCIS\0\0\0\x14\0\0\0\x10\0\0\0\x02\0\0\0\0", 20);
    appendNumber(fcisRecord, quint32(text.size()));
    fcisRecord += QByteArray("\0\0\0\0\0\0\0\x28\0\0\0\0\0\0\0\x28\0\0\0\x08\0\x01\0\x01\0\0\0\0", 28);
    records.append(fcisRecord);
    records.append(QByteArray("\xe9\x8e\r\n", 4)); // the end of the book

    Exth exth;
    const QByteArray title = boundedMetadata(metadata.title).toUtf8();
    exth.add(503, title);
    if (!metadata.author.isEmpty())
        exth.add(100, boundedMetadata(metadata.author).toUtf8());
    exth.add(524, metadata.language.toUtf8());
    if (!metadata.date.isEmpty())
        exth.add(106, fullDate(metadata.date));
    // A book of its own in a Kindle's library, not a personal document.
    exth.add(501, "EBOK");
    // An identifier of its own, which Kindles take for the book's ASIN.
    exth.add(113, QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    exth.add(122, "true");
    // The largest width and height of any page, such as 1200x1600.
    exth.add(126, QByteArray::number(m_width) + 'x' + QByteArray::number(m_height));
    exth.add(525, metadata.rightToLeft ? "horizontal-rl" : "horizontal-lr");
    exth.add(527, metadata.rightToLeft ? "rtl" : "ltr");
    exth.addNumber(201, coverOffset);
    exth.addNumber(203, 0); // the cover is a real one
    exth.addNumber(202, coverOffset); // the cover is its own thumbnail
    exth.addNumber(125, resourceCount);
    exth.addNumber(131, 0);

    QByteArray &header = records[0];
    // 16 bytes of PalmDOC header and 264 bytes of MOBI header, all zero at first, so every
    // putNumber up to offset 272 lands inside.
    header.fill('\0', 16 + MobiHeaderLength);
    putNumber(header, 0, PalmDocCompression, 2);
    putNumber(header, 4, quint32(text.size()));
    putNumber(header, 8, textRecordCount, 2);
    putNumber(header, 10, TextRecordSize, 2);
    header.replace(16, 4, "MOBI");
    putNumber(header, 20, MobiHeaderLength);
    putNumber(header, 24, 2); // a book
    putNumber(header, 28, 65001); // UTF-8
    putNumber(header, 32, QRandomGenerator::global()->generate());
    putNumber(header, 36, 8); // KF8
    for (qsizetype at = 40; at < 80; at += 4)
        putNumber(header, at, NoIndex);
    putNumber(header, 80, firstNonText);
    putNumber(header, 88, quint32(title.size()));
    putNumber(header, 104, 8);
    putNumber(header, 108, firstResource);
    putNumber(header, 128, 0x50); // EXTH present
    putNumber(header, 164, NoIndex);
    putNumber(header, 168, NoIndex); // no DRM
    putNumber(header, 192, flowTable);
    putNumber(header, 196, 2);
    putNumber(header, 200, fcis);
    putNumber(header, 204, 1);
    putNumber(header, 208, flis);
    putNumber(header, 212, 1);
    putNumber(header, 224, NoIndex);
    putNumber(header, 232, NoIndex);
    putNumber(header, 236, NoIndex);
    // Flag 1 matches the overlap bytes and the count byte that textRecords puts after each
    // record's compressed text.
    putNumber(header, 240, 1); // trailing bytes of multibyte letters
    putNumber(header, 244, ncxIndex);
    putNumber(header, 248, fragmentIndex);
    putNumber(header, 252, skeletonIndexRecord);
    putNumber(header, 256, NoIndex);
    putNumber(header, 260, NoIndex); // no guide
    putNumber(header, 264, NoIndex);
    putNumber(header, 272, NoIndex);
    header += exth.block();
    // The title's offset is the combined length of both headers and the EXTH block, which is known
    // only at this point; offset 88 holds the title's length.
    putNumber(header, 84, quint32(header.size()));
    header += title;
    // Again 1 to 4 zero bytes, so the title always ends with a NUL.
    header.append(4 - header.size() % 4, '\0');

    return palmDatabase(metadata.title, records);
}

/*
 * Builds byte-exact sample books for tests from a SampleBook: MOBI 6 and KF8 record lists, EPUB
 * file lists, and small picture headers of each supported type. mobi6Records and kf8Records put
 * together a header record, PalmDOC-compressed text records, an optional NCX index, the KF8
 * skeleton and fragment indexes, the pictures, a flow table and the end records; palmDatabase then
 * wraps any record list into a Palm database. mobiLayout predicts the record numbers that the
 * header stores, so its arithmetic must follow the append order in those two builders. book.damage
 * picks one corruption to write into the NCX or the KF8 indexes. epubFiles yields named entries
 * that writeEpub zips.
 */
#include "support/bookfixtures.h"

#include "book/palmdoc.h"

#include "support/ziparchivebuilder.h"

#include <QHash>
#include <QUrl>

#include <bit>

namespace BookFixtures {
namespace {

    // All bits set: written into every header and index field that points at no record, and used
    // as the default of every record number in HeaderFields.
    constexpr quint32 NoIndex = 0xFFFFFFFF;
    // Uncompressed bytes per text record. The header stores it, textRecords splits by it and
    // mobiLayout divides by it, so these three stay in step.
    constexpr int TextRecordSize = 4096;
    // Trailing entries of every text record: the multibyte overlap (flag 1)
    // and one sized entry (flag 2), as calibre writes them.
    constexpr quint32 ExtraFlags = 3;
    // Appended by endRecords as the very last record; the bytes are kept exactly as given.
    const QByteArray EndOfFile("\xE9\x8E\r\n", 4);

    // Lowest byte first, keeping only width bytes: 0x0102 with width 2 gives 02 01. Used by the
    // GIF and BMP headers.
    QByteArray littleEndian(quint32 value, int width)
    {
        QByteArray bytes;
        for (int i = 0; i < width; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
        return bytes;
    }

    // Forward variable-width number of MOBI indexes: seven bits a byte, the
    // last byte marked by its high bit.
    QByteArray forwardNumber(quint32 value)
    {
        // Seven-bit groups are prepended, so the most significant group comes first. Example: 300
        // splits into 0x2C and 2, giving 02 2C, and the final mark makes it 02 AC. Zero still
        // yields one byte, 0x80.
        QByteArray bytes;
        do {
            bytes.prepend(char(value & 0x7F));
            value >>= 7;
        } while (value);
        bytes[bytes.size() - 1] = char(bytes.back() | 0x80);
        return bytes;
    }

    // Qt writes base 32 with the digits 0-9 and a-v; the result is uppercased and left-padded with
    // zeros. For example, 32 gives "10" and then "0010". A longer result is not cut down to size.
    QByteArray base32(quint32 value, int digits)
    {
        return QByteArray::number(value, 32).toUpper().rightJustified(digits, '0');
    }

    // Forty copies of a 23-byte sentence for a one-digit page number, about 927 bytes in all. A
    // few pages are therefore enough to push the text past one 4096-byte record.
    QByteArray filler(int page)
    {
        QByteArray text = "<p>";
        for (int i = 0; i < 40; ++i)
            text += "Words of page " + QByteArray::number(page + 1) + " go on. ";
        return text + "</p>";
    }

    // Each entry is its type, then a length that counts its own 8-byte head, then the value. Entry
    // types: 100 once per author, 503 for the title, and 201 and 202 only when the cover or
    // thumbnail index is not negative. Example: author "Al" takes 10 bytes and title "T" takes 9;
    // the 19-byte body is padded to 20, so the block length is 32.
    QByteArray exthBlock(const SampleBook &book)
    {
        QList<QPair<quint32, QByteArray>> entries;
        for (const QString &author : book.authors)
            entries.append({ 100, author.toUtf8() });
        entries.append({ 503, book.title.toUtf8() });
        if (book.cover >= 0)
            entries.append({ 201, bigEndian(quint32(book.cover), 4) });
        if (book.thumbnail >= 0)
            entries.append({ 202, bigEndian(quint32(book.thumbnail), 4) });
        QByteArray body;
        for (const auto &[type, value] : entries)
            body += bigEndian(type, 4) + bigEndian(quint32(value.size() + 8), 4) + value;
        while (body.size() % 4)
            body += '\0';
        return "EXTH" + bigEndian(quint32(body.size() + 12), 4) + bigEndian(quint32(entries.size()), 4) + body;
    }

    // Record numbers and sizes that headerRecord patches in; fields a caller leaves alone stay
    // NoIndex and read as absent.
    struct HeaderFields {
        bool kf8 = false;
        quint32 textLength = 0;
        int textRecords = 0;
        quint32 firstImage = NoIndex;
        quint32 ncx = NoIndex;
        quint32 skeleton = NoIndex;
        quint32 fragment = NoIndex;
        quint32 flowTable = NoIndex;
    };

    // Record 0 is a 16-byte PalmDOC header, then the MOBI header, then EXTH and the full name.
    // Every byte the code does not patch stays zero.
    QByteArray headerRecord(const SampleBook &book, const HeaderFields &fields)
    {
        // The KF8 header is 32 bytes longer, room for the fragment and skeleton fields and the two
        // NoIndex fields written at 0xF8 to 0x107.
        const int headerLength = fields.kf8 ? 264 : 232;
        QByteArray record(16 + headerLength, '\0');
        patchBigEndian(record, 0, 2, 2); // PalmDOC compression
        patchBigEndian(record, 4, fields.textLength, 4);
        patchBigEndian(record, 8, quint32(fields.textRecords), 2);
        patchBigEndian(record, 10, TextRecordSize, 2);
        record.replace(16, 4, "MOBI");
        patchBigEndian(record, 20, quint32(headerLength), 4);
        patchBigEndian(record, 24, 2, 4); // a book
        patchBigEndian(record, 28, 65001, 4); // UTF-8
        patchBigEndian(record, 0x24, fields.kf8 ? 8 : 6, 4);
        // Fills the ten four-byte fields from 0x28 through 0x4C with NoIndex.
        for (int at = 0x28; at < 0x50; at += 4)
            patchBigEndian(record, at, NoIndex, 4);
        patchBigEndian(record, 0x68, fields.kf8 ? 8 : 6, 4);
        patchBigEndian(record, 0x6C, fields.firstImage, 4);
        patchBigEndian(record, 0x80, 0x50, 4); // EXTH present
        patchBigEndian(record, 0xA4, NoIndex, 4); // no DRM
        if (fields.kf8) {
            patchBigEndian(record, 0xC0, fields.flowTable, 4);
            patchBigEndian(record, 0xC4, 2, 4);
        }
        // This value declares the two trailing entries that textRecords appends to every text
        // record; the two must change together.
        patchBigEndian(record, 0xF2, ExtraFlags, 2);
        patchBigEndian(record, 0xF4, fields.ncx, 4);
        if (fields.kf8) {
            patchBigEndian(record, 0xF8, fields.fragment, 4);
            patchBigEndian(record, 0xFC, fields.skeleton, 4);
            patchBigEndian(record, 0x100, NoIndex, 4);
            patchBigEndian(record, 0x104, NoIndex, 4);
        }
        // The name's offset is patched only after EXTH is appended, so it points past the EXTH
        // block.
        record += exthBlock(book);
        const QByteArray name = book.title.toUtf8();
        patchBigEndian(record, 0x54, quint32(record.size()), 4);
        patchBigEndian(record, 0x58, quint32(name.size()), 4);
        // The name is followed by two NUL bytes, then the record is padded to a multiple of four.
        record += name + QByteArray(2, '\0');
        while (record.size() % 4)
            record += '\0';
        return record;
    }

    // Compresses each chunk of up to 4096 bytes on its own; the last chunk may be shorter, and
    // empty text gives no records.
    QList<QByteArray> textRecords(const QByteArray &text)
    {
        QList<QByteArray> records;
        for (qsizetype at = 0; at < text.size(); at += TextRecordSize) {
            // No character continues into the next record (overlap 0, one
            // byte), then a sized entry of one byte.
            records.append(compressPalmDoc(text.mid(at, TextRecordSize)) + QByteArray(1, '\0') + QByteArray(1, '\x81'));
        }
        return records;
    }

    // mask places a value-group count in the control byte; its lowest set bit is the shift that
    // indexRecords uses.
    struct Tag {
        int tag;
        int valuesPerEntry;
        int mask;
    };

    // Tags that are absent from values are skipped in the control byte and in the value bytes.
    struct Entry {
        QByteArray key;
        QHash<int, QList<quint32>> values;
    };

    // An index as calibre writes one: header record with the tag table, one
    // record of entries, then the string records given.
    QList<QByteArray> indexRecords(
        const QList<Tag> &tags, const QList<Entry> &entries, const QList<QByteArray> &strings)
    {
        // Header record: a 192-byte INDX head, then the TAGX table with one control byte, one
        // four-byte entry per tag, and a closing entry.
        QByteArray header(192, '\0');
        header.replace(0, 4, "INDX");
        patchBigEndian(header, 4, 192, 4);
        patchBigEndian(header, 24, 1, 4);
        patchBigEndian(header, 28, 65001, 4);
        patchBigEndian(header, 32, NoIndex, 4);
        // Offset 36 holds the total entry count and offset 52 the number of string records that
        // follow the data record.
        patchBigEndian(header, 36, quint32(entries.size()), 4);
        patchBigEndian(header, 52, quint32(strings.size()), 4);
        // Example: six tags plus the closing entry make a TAGX length of 12 + 4*7 = 40.
        header += "TAGX" + bigEndian(quint32(12 + 4 * (tags.size() + 1)), 4) + bigEndian(1, 4);
        for (const Tag &tag : tags)
            header += char(tag.tag) + QByteArray(1, char(tag.valuesPerEntry)) + char(tag.mask) + '\0';
        // The closing entry, counted by the +1 in the TAGX length.
        header += QByteArray("\0\0\0\1", 4);

        // Entries start right after the 192-byte head of the data record. Each entry's offset is
        // kept for IDXT, where it is stored in 16 bits.
        QByteArray data(192, '\0');
        data.replace(0, 4, "INDX");
        patchBigEndian(data, 4, 192, 4);
        patchBigEndian(data, 12, 1, 4);
        QList<quint16> positions;
        for (const Entry &entry : entries) {
            positions.append(quint16(data.size()));
            data += char(entry.key.size()) + entry.key;
            uchar control = 0;
            QByteArray values;
            for (const Tag &tag : tags) {
                if (!entry.values.contains(tag.tag))
                    continue;
                const QList<quint32> list = entry.values.value(tag.tag);
                // Count of value groups shifted to the mask's position. Examples: tag 6 with pairs
                // and mask 0x10, holding {3,4}, gives 1<<4 = 0x10. Skeleton tag 1 with one value
                // per group and mask 3, holding {n,n}, gives 2. Skeleton tag 6 with mask 12 and
                // four values gives 2<<2 = 8. Values are written in tag-table order, whatever
                // order the hash holds them in.
                control |= uchar((list.size() / tag.valuesPerEntry) << std::countr_zero(unsigned(tag.mask)));
                for (const quint32 value : list)
                    values += forwardNumber(value);
            }
            data += char(control) + values;
        }
        // Pads before IDXT; offset 20 then holds where IDXT starts and offset 24 the entry count.
        while (data.size() % 4)
            data += '\0';
        patchBigEndian(data, 20, quint32(data.size()), 4);
        patchBigEndian(data, 24, quint32(entries.size()), 4);
        data += "IDXT";
        for (const quint16 position : positions)
            data += bigEndian(position, 2);
        while (data.size() % 4)
            data += '\0';
        // Header record, data record, then the given string records in order.
        return QList<QByteArray> { header, data } + strings;
    }

    // Labels go into one string record; the offsets come back.
    QByteArray stringRecord(const QStringList &labels, QList<quint32> &offsets)
    {
        // Each label is its UTF-8 length as a forward number, then the bytes. Offsets are appended
        // to the caller's list, which is not cleared. Example: "Intro" takes 0x85 plus five bytes,
        // so the next label starts at 6.
        QByteArray record;
        for (const QString &label : labels) {
            offsets.append(quint32(record.size()));
            const QByteArray bytes = label.toUtf8();
            record += forwardNumber(quint32(bytes.size())) + bytes;
        }
        return record;
    }

    // The NCX: entries ordered by level, as Kindle tools keep them, each
    // naming its parent. positions: the markup position of each toc item;
    // fragmentPositions the same as (fragment, offset) for KF8.
    QList<QByteArray> ncxRecords(const SampleBook &book, const QList<qsizetype> &positions,
        const QList<QPair<quint32, quint32>> &fragmentPositions)
    {
        // KF8 is inferred from a non-empty fragmentPositions; the MOBI 6 caller passes none.
        const bool kf8 = !fragmentPositions.isEmpty();
        // A parent is the item last seen one level up, or -1. Example: levels 0,1,1,0,1 give
        // parents -1,0,0,-1,3. A jump from level 0 to 2 finds -1 at level 1, so that item gets no
        // parent.
        QList<int> parents;
        QList<int> open; // last item of each level so far
        for (const TocItem &item : book.toc) {
            // Shrinking when the level goes down drops the deeper entries, so a later deep item
            // cannot pick a parent from an earlier branch.
            open.resize(item.level + 1, -1);
            parents.append(item.level > 0 ? open[item.level - 1] : -1);
            open[item.level] = int(parents.size()) - 1;
        }
        // All level-0 items in toc order, then all level-1 items, and so on. Levels 0,1,1,0,1 give
        // the order 0,3,1,2,4.
        QList<int> order; // items in index order
        int deepest = 0;
        for (const TocItem &item : book.toc)
            deepest = qMax(deepest, item.level);
        for (int level = 0; level <= deepest; ++level) {
            for (int i = 0; i < book.toc.size(); ++i) {
                if (book.toc[i].level == level)
                    order.append(i);
            }
        }
        QStringList labels;
        for (const int i : order)
            labels.append(book.toc[i].title);
        QList<quint32> labelOffsets;
        const QByteArray strings = stringRecord(labels, labelOffsets);

        QList<Entry> entries;
        for (int n = 0; n < order.size(); ++n) {
            const int i = order[n];
            // The key is the position in order, padded to two digits: "00", "01", and so on; from
            // 100 on it grows to three digits.
            Entry entry { QByteArray::number(n).rightJustified(2, '0'), {} };
            // Tags: 1 is the markup position, 2 is the fixed 100, 3 is the label's offset in the
            // string record, 4 is the level, 6 is the (fragment, offset) pair for KF8, and 21 is
            // the parent.
            entry.values[1] = { quint32(positions[i]) };
            entry.values[2] = { 100 };
            entry.values[3] = { labelOffsets[n] };
            entry.values[4] = { quint32(book.toc[i].level) };
            if (kf8)
                entry.values[6] = { fragmentPositions[i].first, fragmentPositions[i].second };
            // The parent is stored as its position in order, not in the toc. In the example above,
            // item 4's parent, item 3, sits at order position 1.
            if (parents[i] >= 0)
                entry.values[21] = { quint32(order.indexOf(parents[i])) };
            entries.append(entry);
        }
        // TocParentLoop makes entries 0 and 1 each other's parent; with fewer than two entries
        // nothing changes.
        if (book.damage == Damage::TocParentLoop && entries.size() >= 2) {
            entries[0].values[21] = { 1 };
            entries[1].values[21] = { 0 };
        }
        // One value per group and one bit per tag, so every control bit counts 0 or 1.
        return indexRecords(
            { { 1, 1, 0x01 }, { 2, 1, 0x02 }, { 3, 1, 0x04 }, { 4, 1, 0x08 }, { 6, 2, 0x10 }, { 21, 1, 0x20 } },
            entries, { strings });
    }

    // FLIS, FCIS and EndOfFile always close the record list, after the pictures and any flow
    // table.
    QList<QByteArray> endRecords()
    {
        return { "FLIS" + bigEndian(8, 4) + QByteArray(28, '\0'), "FCIS" + bigEndian(20, 4) + QByteArray(36, '\0'),
            EndOfFile };
    }

    // How the shown pictures are split into files (KF8) or documents (EPUB):
    // the first half and the rest.
    QList<QList<int>> splitShown(const SampleBook &book)
    {
        // half rounds up. Five shown pictures split into {0,1,2} and {3,4}, one picture gives only
        // {0}, and none gives one empty list. The numbers are indexes into book.shown.
        const int half = int(book.shown.size() + 1) / 2;
        QList<QList<int>> files { {} };
        for (int i = 0; i < book.shown.size(); ++i) {
            if (i == half && half > 0)
                files.append(QList<int>());
            files.last().append(i);
        }
        return files;
    }

    // What the MOBI 6 and KF8 writers work out before putting the records
    // together, shared with mobiLayout().
    struct Mobi6Text {
        // The whole markup, ready for textRecords.
        QByteArray text;
        QList<qsizetype> tocPositions;
    };

    // Each shown page opens with an img whose recindex is the picture number plus one, padded to
    // five digits: shown[0] = 2 gives "00003". A toc item whose page is not shown points at the
    // end of the text.
    Mobi6Text mobi6Text(const SampleBook &book)
    {
        Mobi6Text result;
        QByteArray &text = result.text;
        text = "<html><head><guide></guide></head><body>";
        QList<qsizetype> pagePositions;
        for (int i = 0; i < book.shown.size(); ++i) {
            pagePositions.append(text.size());
            text += "<p height=\"1em\"><img recindex=\"" + QByteArray::number(book.shown[i] + 1).rightJustified(5, '0')
                + "\" align=\"baseline\"></img></p>" + filler(i);
        }
        text += "<mbp:pagebreak/></body></html>";
        for (const TocItem &item : book.toc)
            result.tocPositions.append(item.page < pagePositions.size() ? pagePositions[item.page] : text.size());
        return result;
    }

    // rawFlow is stored unassembled; css follows it in the text records and the flow table marks
    // where it starts.
    struct Kf8Text {
        QByteArray rawFlow; // skeletons each followed by their fragments
        QByteArray css;
        QList<Entry> skeletons;
        QList<Entry> fragments;
        QList<qsizetype> tocPositions;
        QList<QPair<quint32, quint32>> tocFragmentPositions;
    };

    // The number and, as calibre writes it, the picture's type.
    QByteArray embed(const SampleBook &book, int picture)
    {
        // value() gives empty bytes for a picture number out of range, which then counts as png.
        // The number is one-based: picture 0 gives "0001" and picture 31 gives "0010".
        const QByteArray bytes = book.pictures.value(picture);
        const QByteArray type = bytes.startsWith("\xFF\xD8") ? "jpeg"
            : bytes.startsWith("GIF")                        ? "gif"
            : bytes.startsWith("BM")                         ? "bmp"
                                                             : "png";
        return "kindle:embed:" + base32(quint32(picture + 1), 4) + "?mime=image/" + type;
    }

    // Each file keeps its last picture in the skeleton, after the place
    // where its fragments go back, so that only putting the fragments back
    // gives the reading order. The other pictures sit in fragments of up to
    // two pictures.
    Kf8Text kf8Text(const SampleBook &book)
    {
        Kf8Text result;
        // Positions in the assembled text, and the same as (fragment number, offset from that
        // fragment's start).
        QList<qsizetype> pagePositions(book.shown.size());
        QList<QPair<quint32, quint32>> pageFragments(book.shown.size());
        const QList<QList<int>> files = splitShown(book);
        for (int f = 0; f < files.size(); ++f) {
            const QList<int> &pages = files[f];
            const qsizetype fileStart = result.rawFlow.size();
            const QByteArray head
                = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
                  "<head><title>part</title></head><body aid=\"0\"><div aid=\"1\">";
            QByteArray tail = "</div>";
            // The file's last page goes into the tail, after the </div> that closes the fragments'
            // place.
            const int tailPage = pages.isEmpty() ? -1 : pages.last();
            if (tailPage >= 0)
                tail += "<p><img src=\"" + embed(book, book.shown[tailPage]) + "\" alt=\"\"/></p>";
            tail += "</body></html>";

            QList<QByteArray> pieces;
            QList<QList<int>> piecePages;
            // Stops before the last page and pairs the others: pages 0,1 make piece 0 and pages
            // 2,3 make piece 1. A one-page file has no pieces, so a page-less filler piece is
            // added and every skeleton keeps at least one fragment.
            for (int i = 0; i + 1 < pages.size(); ++i) {
                if (i % 2 == 0) {
                    pieces.append(QByteArray());
                    piecePages.append(QList<int>());
                }
                const int page = pages[i];
                piecePages.last().append(page);
                pieces.last() += "<p class=\"page\" id=\"p" + QByteArray::number(page) + "\"><img src=\""
                    + embed(book, book.shown[page]) + "\" alt=\"\"/></p>" + filler(page);
            }
            if (pieces.isEmpty()) {
                pieces.append(filler(0));
                piecePages.append(QList<int>());
            }

            // A file's assembled length equals its raw length, so fileStart is valid in both
            // texts. insert is the assembled position right after head.
            result.rawFlow += head + tail;
            qsizetype insert = fileStart + head.size();
            for (int k = 0; k < pieces.size(); ++k) {
                const quint32 fragmentNumber = quint32(result.fragments.size());
                qsizetype cursor = 0;
                for (const int page : piecePages[k]) {
                    // Searching from cursor keeps each page's anchor found in order within the
                    // piece.
                    cursor = pieces[k].indexOf("<p class=\"page\" id=\"p" + QByteArray::number(page) + "\"", cursor);
                    pagePositions[page] = insert + cursor;
                    pageFragments[page] = { fragmentNumber, quint32(cursor) };
                }
                // The key is the insert position padded to ten digits. Tag 3 is the file, tag 4
                // the global fragment number and tag 6 (0, size). Tag 2 is replaced by
                // kf8IndexRecords.
                Entry fragment { QByteArray::number(insert).rightJustified(10, '0'), {} };
                fragment.values[2] = { 0 };
                fragment.values[3] = { quint32(f) };
                fragment.values[4] = { fragmentNumber };
                fragment.values[6] = { 0, quint32(pieces[k].size()) };
                result.fragments.append(fragment);
                result.rawFlow += pieces[k];
                // The next fragment follows this one in the assembled file.
                insert += pieces[k].size();
            }
            // offsetInTail is 6, the length of "</div>". The tail page is counted from the last
            // fragment's start: with a last piece of 2000 bytes, its offset is 2006.
            if (tailPage >= 0) {
                // In the file put together the tail follows all fragments.
                const qsizetype offsetInTail = tail.indexOf("<p><img");
                pagePositions[tailPage] = insert + offsetInTail;
                pageFragments[tailPage]
                    = { quint32(result.fragments.size() - 1), quint32(pieces.last().size() + offsetInTail) };
            }
            // Key "SKEL" plus the file number padded to ten digits. Tag 1 gives the fragment count
            // twice and tag 6 gives (start, head+tail length) twice, matching the index masks.
            Entry skeleton { "SKEL" + QByteArray::number(f).rightJustified(10, '0'), {} };
            skeleton.values[1] = { quint32(pieces.size()), quint32(pieces.size()) };
            skeleton.values[6] = { quint32(fileStart), quint32(head.size() + tail.size()), quint32(fileStart),
                quint32(head.size() + tail.size()) };
            result.skeletons.append(skeleton);
        }
        result.css = ".page { margin: 0 }\n";
        for (const TocItem &item : book.toc) {
            const bool known = item.page < pagePositions.size();
            result.tocPositions.append(known ? pagePositions[item.page] : result.rawFlow.size());
            result.tocFragmentPositions.append(known ? pageFragments[item.page] : QPair<quint32, quint32>(0, 0));
        }

        // SkeletonClaimsMoreFragments adds one to the last skeleton's count.
        // FragmentOutsideSkeleton moves the first fragment's insert point 1000 bytes past the
        // flow. SkeletonsOverlap makes every skeleton claim the whole flow from 0, with no
        // fragments.
        switch (book.damage) {
        case Damage::SkeletonClaimsMoreFragments:
            result.skeletons.last().values[1]
                = { result.skeletons.last().values[1][0] + 1, result.skeletons.last().values[1][0] + 1 };
            break;
        case Damage::FragmentOutsideSkeleton:
            result.fragments.first().key = QByteArray::number(result.rawFlow.size() + 1000).rightJustified(10, '0');
            break;
        case Damage::SkeletonsOverlap:
            for (Entry &skeleton : result.skeletons) {
                const quint32 length = quint32(result.rawFlow.size());
                skeleton.values[1] = { 0, 0 };
                skeleton.values[6] = { 0, length, 0, length };
            }
            break;
        default:
            break;
        }
        return result;
    }

    // Fragment i gets the selector string for aid i, and tag 2 takes its offset in the string
    // record. The skeleton index has no strings and the fragment index has one string record, so
    // they add 2 + 3 records, as mobiLayout counts.
    QList<QByteArray> kf8IndexRecords(const Kf8Text &text)
    {
        QStringList selectors;
        for (int i = 0; i < text.fragments.size(); ++i)
            selectors.append(QStringLiteral("P-//*[@aid='%1']").arg(i));
        QList<quint32> offsets;
        const QByteArray strings = stringRecord(selectors, offsets);
        QList<Entry> fragments = text.fragments;
        for (int i = 0; i < fragments.size(); ++i)
            fragments[i].values[2] = { offsets[i] };
        return indexRecords({ { 1, 1, 3 }, { 6, 2, 12 } }, text.skeletons, {})
            + indexRecords({ { 2, 1, 1 }, { 3, 1, 2 }, { 4, 1, 4 }, { 6, 2, 8 } }, fragments, { strings });
    }

    // Two flows: the markup from 0 to rawFlow's size, then the CSS. Example: 10000 bytes of flow
    // and 20 of CSS give 0, 10000, 10000, 10020.
    QByteArray flowTable(const Kf8Text &text)
    {
        const quint32 xhtmlEnd = quint32(text.rawFlow.size());
        return "FDST" + bigEndian(12, 4) + bigEndian(2, 4) + bigEndian(0, 4) + bigEndian(xhtmlEnd, 4)
            + bigEndian(xhtmlEnd, 4) + bigEndian(quint32(xhtmlEnd + text.css.size()), 4);
    }

    // extraNamespaces lands inside the html start tag, as nav.xhtml needs for epub:type.
    QByteArray xhtml(const QByteArray &body, const QByteArray &extraNamespaces = {})
    {
        return "<?xml version='1.0' encoding='utf-8'?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"" + extraNamespaces
            + ">\n<head><title>part</title></head>\n<body>\n" + body + "</body>\n</html>\n";
    }

    // The same sniffing as embed, but returns the file extension, so JPEG becomes "jpg".
    QByteArray pictureExtension(const QByteArray &picture)
    {
        if (picture.startsWith("\xFF\xD8"))
            return "jpg";
        if (picture.startsWith("GIF"))
            return "gif";
        if (picture.startsWith("BM"))
            return "bmp";
        return "png";
    }

    // Escapes markup characters before the text is put into XML.
    QByteArray escaped(const QString &text)
    {
        return text.toHtmlEscaped().toUtf8();
    }

} // namespace

// Most significant byte first, keeping only width bytes: 0x12345 with width 2 gives 23 45.
QByteArray bigEndian(quint32 value, int width)
{
    QByteArray bytes;
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// Overwrites width bytes in place, so a patch inside the record keeps its size.
void patchBigEndian(QByteArray &data, qsizetype at, quint32 value, int width)
{
    data.replace(at, width, bigEndian(value, width));
}

// Signature, then an IHDR chunk with width, height and five setting bytes, and a zero where the
// chunk checksum sits. The tag trails the header, so pictures of the same size still differ in
// bytes.
QByteArray pngPicture(int width, int height, const QByteArray &tag)
{
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(quint32(width), 4)
        + bigEndian(quint32(height), 4) + QByteArray("\x08\x00\x00\x00\x00", 5) + bigEndian(0, 4) + tag;
}

// Each segment length counts its own two bytes: a one-byte tag gives a comment length of 3. The
// frame segment is 11 bytes with one component.
QByteArray jpegPicture(int width, int height, const QByteArray &tag)
{
    // Start of image, a JFIF segment, a comment with the tag, then the frame.
    const QByteArray jfif = QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14);
    return QByteArray("\xFF\xD8", 2) + "\xFF\xE0" + bigEndian(quint32(jfif.size() + 2), 2) + jfif + "\xFF\xFE"
        + bigEndian(quint32(tag.size() + 2), 2) + tag + "\xFF\xC0" + bigEndian(11, 2) + '\x08'
        + bigEndian(quint32(height), 2) + bigEndian(quint32(width), 2) + QByteArray("\x01\x01\x11\x00", 4) + "\xFF\xD9";
}

// Width and height are little-endian 16-bit values, followed by three zero bytes, the tag and the
// ';' trailer.
QByteArray gifPicture(int width, int height, const QByteArray &tag)
{
    return "GIF89a" + littleEndian(quint32(width), 2) + littleEndian(quint32(height), 2) + QByteArray(3, '\0') + tag
        + ";";
}

// A 14-byte file header and a 40-byte info header make the 54 bytes given as the pixel offset. The
// file size counts the tag, and the header declares one plane and 24 bits.
QByteArray bmpPicture(int width, int height, const QByteArray &tag)
{
    return "BM" + littleEndian(quint32(54 + tag.size()), 4) + littleEndian(0, 4) + littleEndian(54, 4)
        + littleEndian(40, 4) + littleEndian(quint32(width), 4) + littleEndian(quint32(height), 4) + littleEndian(1, 2)
        + littleEndian(24, 2) + QByteArray(24, '\0') + tag;
}

// 78-byte header: name at 0, type and creator space-padded to 8 bytes at 60, record count at 76.
// Then one 8-byte entry per record (offset, id 2*i), two gap bytes, and the records.
QByteArray palmDatabase(const QList<QByteArray> &records, const QByteArray &typeCreator)
{
    QByteArray data(78, '\0');
    data.replace(0, 11, "Sample_Book");
    data.replace(60, 8, typeCreator.left(8).leftJustified(8, ' '));
    patchBigEndian(data, 76, quint32(records.size()), 2);
    // Example: with three records the first one starts at 78 + 24 + 2 = 104.
    quint32 offset = quint32(78 + 8 * records.size() + 2);
    for (int i = 0; i < records.size(); ++i) {
        data += bigEndian(offset, 4) + bigEndian(quint32(2 * i), 4);
        offset += quint32(records[i].size());
    }
    data += QByteArray(2, '\0');
    for (const QByteArray &record : records)
        data += record;
    return data;
}

// Record 0 is the header, then the text records. A toc adds three NCX records (header, data,
// strings), and KF8 adds five index records. Pictures follow, then for KF8 the flow table.
MobiLayout mobiLayout(const SampleBook &book, bool kf8)
{
    MobiLayout layout;
    // Text is rebuilt by the same builders, and a ceiling division gives the record count: 9000
    // bytes make 3 records.
    const qsizetype textLength
        = kf8 ? kf8Text(book).rawFlow.size() + kf8Text(book).css.size() : mobi6Text(book).text.size();
    layout.textRecords = int((textLength + TextRecordSize - 1) / TextRecordSize);
    int next = 1 + layout.textRecords;
    if (!book.toc.isEmpty()) {
        layout.ncxRecord = next;
        next += 3;
    }
    if (kf8)
        next += 2 + 3; // skeleton index, fragment index with its strings
    layout.firstPicture = next;
    if (kf8)
        layout.flowTableRecord = next + int(book.pictures.size());
    return layout;
}

// Order: header, text, NCX, pictures, end records. This is the order mobiLayout counts, so
// firstImage lands on the first picture.
QList<QByteArray> mobi6Records(const SampleBook &book)
{
    const Mobi6Text text = mobi6Text(book);
    const MobiLayout layout = mobiLayout(book, false);
    HeaderFields fields;
    fields.textLength = quint32(text.text.size());
    fields.textRecords = layout.textRecords;
    fields.firstImage = quint32(layout.firstPicture);
    fields.ncx = book.toc.isEmpty() ? NoIndex : quint32(layout.ncxRecord);

    QList<QByteArray> records { headerRecord(book, fields) };
    records += textRecords(text.text);
    if (!book.toc.isEmpty())
        records += ncxRecords(book, text.tocPositions, {});
    records += book.pictures;
    return records + endRecords();
}

// The skeleton index is two records, so the fragment index starts at next + 2; the flow table
// comes right after the pictures.
QList<QByteArray> kf8Records(const SampleBook &book)
{
    const Kf8Text text = kf8Text(book);
    const MobiLayout layout = mobiLayout(book, true);
    HeaderFields fields;
    fields.kf8 = true;
    fields.textLength = quint32(text.rawFlow.size() + text.css.size());
    fields.textRecords = layout.textRecords;
    fields.firstImage = quint32(layout.firstPicture);
    int next = 1 + layout.textRecords;
    if (!book.toc.isEmpty()) {
        fields.ncx = quint32(next);
        next += 3;
    }
    fields.skeleton = quint32(next);
    fields.fragment = quint32(next + 2);
    fields.flowTable = quint32(layout.flowTableRecord);

    QList<QByteArray> records { headerRecord(book, fields) };
    // Flow then CSS, the same bytes whose length went into textLength and into the flow table.
    records += textRecords(text.rawFlow + text.css);
    if (!book.toc.isEmpty())
        records += ncxRecords(book, text.tocPositions, text.tocFragmentPositions);
    records += kf8IndexRecords(text);
    records += book.pictures;
    records += flowTable(text);
    return records + endRecords();
}

// Pictures are named "page N.ext" with N one-based. Hrefs are percent-encoded because of the
// space: "page 1.png" becomes "page%201.png".
QList<QPair<QString, QByteArray>> epubFiles(const SampleBook &book, int version)
{
    const auto pictureName = [&](int index) {
        return QStringLiteral("page %1.%2")
            .arg(index + 1)
            .arg(QString::fromLatin1(pictureExtension(book.pictures[index])));
    };
    const auto pictureHref = [&](int index) { return QUrl::toPercentEncoding(pictureName(index)); };
    QList<QPair<QString, QByteArray>> files;
    files.append({ QStringLiteral("mimetype"), "application/epub+zip" });
    files.append({ QStringLiteral("META-INF/container.xml"),
        "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
        "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
        "media-type=\"application/oebps-package+xml\"/></rootfiles>\n"
        "</container>\n" });

    QByteArray manifest;
    QByteArray spine;
    // With a cover, an SVG title page comes first in the spine and points at the cover picture.
    if (book.cover >= 0) {
        const QByteArray body
            = "<div><svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
              "viewBox=\"0 0 600 800\"><image width=\"600\" height=\"800\" xlink:href=\"images/"
            + pictureHref(book.cover) + "\"/></svg></div>\n";
        files.append({ QStringLiteral("OEBPS/titlepage.xhtml"), xhtml(body) });
        manifest += "<item id=\"titlepage\" href=\"titlepage.xhtml\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"titlepage\"/>\n";
    }
    const QList<QList<int>> documents = splitShown(book);
    for (int d = 0; d < documents.size(); ++d) {
        QByteArray body;
        for (const int page : documents[d]) {
            const int picture = book.shown[page];
            // A shown number beyond the pictures points at images/absent.png, which is never
            // added.
            const QByteArray href
                = picture < book.pictures.size() ? "../images/" + pictureHref(picture) : "../images/absent.png";
            body += "<p><a id=\"p" + QByteArray::number(page) + "\"></a>";
            // The last picture of each document as SVG, the way calibre
            // shows covers; the others as <img>.
            if (page == documents[d].last())
                body += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><image "
                        "xlink:href=\""
                    + href + "\"/></svg>";
            else
                body += "<img src=\"" + href + "\" alt=\"\"/>";
            body += "</p>\n" + filler(page) + "\n";
        }
        const QString name = QStringLiteral("part%1.xhtml").arg(d + 1);
        files.append({ QStringLiteral("OEBPS/text/") + name, xhtml(body) });
        manifest += "<item id=\"part" + QByteArray::number(d + 1) + "\" href=\"text/" + name.toUtf8()
            + "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"part" + QByteArray::number(d + 1) + "\"/>\n";
    }
    // Every picture gets a manifest item named picture<i>; jpg maps to image/jpeg, and EPUB 3
    // marks the cover with cover-image.
    for (int i = 0; i < book.pictures.size(); ++i) {
        const QByteArray extension = pictureExtension(book.pictures[i]);
        files.append({ QStringLiteral("OEBPS/images/") + pictureName(i), book.pictures[i] });
        manifest += "<item id=\"picture" + QByteArray::number(i) + "\" href=\"images/" + pictureHref(i)
            + "\" media-type=\"image/" + (extension == "jpg" ? QByteArray("jpeg") : extension) + "\""
            + (version >= 3 && i == book.cover ? " properties=\"cover-image\"" : "") + "/>\n";
    }

    // The table of contents points at each page's anchor.
    const auto target = [&](const TocItem &item) -> QByteArray {
        // The link goes to the document holding the page; a page that is not shown gets
        // "text/part1.xhtml#nowhere".
        for (int d = 0; d < documents.size(); ++d) {
            if (documents[d].contains(item.page))
                return "text/part" + QByteArray::number(d + 1) + ".xhtml#p" + QByteArray::number(item.page);
        }
        return "text/part1.xhtml#nowhere";
    };
    // Opens an ol for each level deeper, otherwise closes the open li and each deeper list. Levels
    // 0,1,0 give <ol><li>A<ol><li>B</li></ol></li><li>C</li></ol>. An empty toc leaves the toc nav
    // with no list.
    if (version >= 3) {
        QByteArray nav = "<nav epub:type=\"landmarks\"><ol><li><a href=\"text/part1.xhtml\">Start</a></li></ol></nav>\n"
                         "<nav epub:type=\"toc\">\n";
        int depth = 0;
        for (int i = 0; i < book.toc.size(); ++i) {
            const TocItem &item = book.toc[i];
            if (item.level + 1 > depth) {
                for (; depth < item.level + 1; ++depth)
                    nav += "<ol>\n";
            } else {
                nav += "</li>\n";
                for (; depth > item.level + 1; --depth)
                    nav += "</ol></li>\n";
            }
            nav += "<li><a href=\"" + target(item) + "\"><span>" + escaped(item.title) + "</span></a>";
        }
        for (; depth > 0; --depth)
            nav += "</li></ol>\n";
        nav += "</nav>\n";
        files.append({ QStringLiteral("OEBPS/nav.xhtml"), xhtml(nav, " xmlns:epub=\"http://www.idpf.org/2007/ops\"") });
        manifest += "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n";
    } else {
        // Each level dropped closes one navPoint, and a sibling at the same level closes one more.
        // Levels 0,1,0 close one before C and one after, so all three points close.
        QByteArray points;
        int depth = 0;
        for (int i = 0; i < book.toc.size(); ++i) {
            const TocItem &item = book.toc[i];
            for (; depth > item.level; --depth)
                points += "</navPoint>\n";
            if (i > 0 && depth == item.level)
                points += "</navPoint>\n";
            points += "<navPoint id=\"n" + QByteArray::number(i) + "\"><navLabel><text>" + escaped(item.title)
                + "</text></navLabel><content src=\"" + target(item) + "\"/>\n";
            depth = item.level;
        }
        if (!book.toc.isEmpty()) {
            for (; depth >= 0; --depth)
                points += "</navPoint>\n";
        }
        files.append({ QStringLiteral("OEBPS/toc.ncx"),
            "<?xml version='1.0' encoding='utf-8'?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
            "version=\"2005-1\">\n"
            "<docTitle><text>"
                + escaped(book.title) + "</text></docTitle>\n<navMap>\n" + points + "</navMap>\n</ncx>\n" });
        manifest += "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n";
    }

    // EPUB 3 attaches the aut role through refines; EPUB 2 uses opf:role.
    QByteArray metadata = "<dc:title>" + escaped(book.title) + "</dc:title>\n";
    for (int i = 0; i < book.authors.size(); ++i) {
        if (version >= 3)
            metadata += "<dc:creator id=\"creator" + QByteArray::number(i) + "\">" + escaped(book.authors[i])
                + "</dc:creator>\n<meta refines=\"#creator" + QByteArray::number(i)
                + "\" property=\"role\" scheme=\"marc:relators\">aut</meta>\n";
        else
            metadata += "<dc:creator opf:role=\"aut\">" + escaped(book.authors[i]) + "</dc:creator>\n";
    }
    // Someone who is not an author, to be left out.
    metadata += version >= 3
        ? QByteArray("<dc:contributor id=\"maker\">Book Maker</dc:contributor>\n"
                     "<dc:creator id=\"editor\">Ed Itor</dc:creator>\n"
                     "<meta refines=\"#editor\" property=\"role\" scheme=\"marc:relators\">edt</meta>\n")
        : QByteArray("<dc:creator opf:role=\"edt\">Ed Itor</dc:creator>\n");
    // The content names the manifest id picture<N> given to the cover.
    if (book.cover >= 0)
        metadata += "<meta name=\"cover\" content=\"picture" + QByteArray::number(book.cover) + "\"/>\n";
    // Only EPUB 2 names the NCX in the spine; EPUB 3 relies on the nav item.
    files.append({ QStringLiteral("OEBPS/content.opf"),
        "<?xml version='1.0' encoding='utf-8'?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\""
            + QByteArray(version >= 3 ? "3.0" : "2.0")
            + "\" unique-identifier=\"id\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
              "xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
            + metadata + "</metadata>\n<manifest>\n" + manifest + "</manifest>\n<spine"
            + (version >= 3 ? "" : " toc=\"ncx\"") + ">\n" + spine + "</spine>\n</package>\n" });
    return files;
}

// Entries go in the given order, so mimetype stays first. It is stored uncompressed and the rest
// are deflated. The result is archive.write()'s.
bool writeEpub(const QString &path, const QList<QPair<QString, QByteArray>> &files)
{
    ZipArchiveBuilder archive(path);
    for (const auto &[name, data] : files)
        archive.addFile(name, data, 0644,
            name == u"mimetype" ? ZipArchiveBuilder::Method::Stored : ZipArchiveBuilder::Method::Deflated);
    return archive.write();
}

} // namespace BookFixtures

/*
 * Builds a small PDF in memory from grey pictures drawn by pixels(). Each page's pixels become a
 * Flate image object, and a content stream scales that image over the whole page. The outline
 * items are linked to their parent and siblings by object number, and the numbered objects are
 * written out in order. An xref table of byte offsets follows, so a reader can find every object.
 * pageBmp draws the same pixels as a BMP, so a cover matches its page.
 */
#include "support/imagepdf.h"

#include <QMap>

namespace ImagePdf {
namespace {

    // Grey rows: white, a black frame, and pageNumber + 1 bars.
    QByteArray pixels(const Page &page, int pageNumber)
    {
        // One byte a pixel, row by row, starting all white.
        QByteArray rows(qsizetype(page.width) * page.height, char(0xFF));
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                const bool frame = x < 8 || y < 8 || x >= page.width - 8 || y >= page.height - 8;
                // Bars begin at x 40 and repeat every 40 pixels, each 20 wide. Bar indices 0 to
                // pageNumber are drawn, so page 0 gets x 40–59 and page 2 gets three bars, all in
                // rows 100–299.
                const int bar = (x - 40) / 40;
                const bool inBar = x >= 40 && (x - 40) % 40 < 20 && bar <= pageNumber && y >= 100 && y < 300;
                if (frame || inBar)
                    rows[qsizetype(y) * page.width + x] = 0;
            }
        }
        return rows;
    }

    // A text string as UTF-16BE in hex, which takes any title.
    QByteArray pdfText(const QString &text)
    {
        // The FE FF byte-order mark tells a reader the string is UTF-16BE; the hex form needs no
        // escaping of brackets or backslashes.
        QByteArray utf16("\xFE\xFF", 2);
        for (const QChar c : text) {
            utf16.append(char(c.unicode() >> 8));
            utf16.append(char(c.unicode() & 0xFF));
        }
        return "<" + utf16.toHex() + ">";
    }

    QByteArray ref(int object)
    {
        // An indirect reference with generation 0.
        return QByteArray::number(object) + " 0 R";
    }

} // namespace

QByteArray imagePdf(const QList<Page> &pages, const QList<OutlineItem> &outline)
{
    // A QMap keyed by object number, so the loop at the end writes objects and records offsets in
    // ascending order, as the xref table needs.
    QMap<int, QByteArray> objects;
    // 1 catalog, 2 page tree, 3 outline root; then page, content and
    // picture of each page; then the outline items.
    int next = 4;
    QList<int> pageObjects;
    for (int i = 0; i < pages.size(); ++i) {
        const Page &page = pages[i];
        const int pageObject = next++;
        const int content = next++;
        const int picture = next++;
        pageObjects.append(pageObject);
        // qCompress gives a zlib stream behind a four-byte length.
        const QByteArray data = qCompress(pixels(page, i)).mid(4);
        objects[picture] = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(page.width) + " /Height "
            + QByteArray::number(page.height)
            + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length "
            + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
        // Points from pixels at 150 dpi: a 400 by 560 picture gives 192.00 by 268.80 points.
        const QByteArray width = QByteArray::number(page.width * 72.0 / 150, 'f', 2);
        const QByteArray height = QByteArray::number(page.height * 72.0 / 150, 'f', 2);
        // The image is a unit square, so this matrix stretches it over the whole MediaBox.
        const QByteArray draw = "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q";
        objects[content] = "<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw + "\nendstream";
        objects[pageObject] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height
            + "] /Resources << /XObject << /Im0 " + ref(picture) + " >> >> /Contents " + ref(content) + " >>";
    }
    QByteArray kids;
    for (const int page : pageObjects)
        kids += ref(page) + " ";
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";

    // Outline items: each knows its parent, siblings and children.
    QList<int> parents;
    QList<int> lastAtLevel;
    // lastAtLevel holds the latest item index at each level; resize drops deeper entries and fills
    // new ones with -1. Levels 0,1,1,0,1 give parents -1,0,0,-1,3. A level more than one deeper
    // finds -1 and hangs under the outline root.
    for (int i = 0; i < outline.size(); ++i) {
        const int level = outline[i].level;
        lastAtLevel.resize(level + 1, -1);
        parents.append(level > 0 ? lastAtLevel[level - 1] : -1);
        lastAtLevel[level] = i;
    }
    // Parent -1 is the outline root, object 3; items follow all page objects, at 4 + 3 × pages +
    // index.
    const auto objectOf = [&](int item) { return item < 0 ? 3 : next + item; };
    QMap<int, QList<int>> children;
    // Children are listed in outline order, which is their sibling order; key -1 holds the
    // top-level items.
    for (int i = 0; i < outline.size(); ++i)
        children[parents[i]].append(i);
    for (int i = 0; i < outline.size(); ++i) {
        const QList<int> &siblings = children[parents[i]];
        const qsizetype at = siblings.indexOf(i);
        QByteArray item = "<< /Title " + pdfText(outline[i].title) + " /Parent " + ref(objectOf(parents[i]));
        if (at > 0)
            item += " /Prev " + ref(objectOf(siblings[at - 1]));
        if (at + 1 < siblings.size())
            item += " /Next " + ref(objectOf(siblings[at + 1]));
        if (children.contains(i))
            item += " /First " + ref(objectOf(children[i].first())) + " /Last " + ref(objectOf(children[i].last()))
                + " /Count " + QByteArray::number(children[i].size());
        // Out-of-range page numbers clamp to the first or last page.
        const int page = qBound(0, outline[i].page, int(pageObjects.size()) - 1);
        item += " /Dest [" + ref(pageObjects.value(page)) + " /Fit] >>";
        objects[objectOf(i)] = item;
    }
    // The root's Count is the total number of items, while each item's Count is its number of
    // direct children.
    if (!outline.isEmpty())
        objects[3] = "<< /Type /Outlines /First " + ref(objectOf(children[-1].first())) + " /Last "
            + ref(objectOf(children[-1].last())) + " /Count " + QByteArray::number(outline.size()) + " >>";
    else
        objects[3] = "<< /Type /Outlines /Count 0 >>";
    objects[1] = "<< /Type /Catalog /Pages 2 0 R" + QByteArray(outline.isEmpty() ? "" : " /Outlines 3 0 R") + " >>";

    // The second line is a comment of high bytes, which by PDF convention marks the file as
    // binary.
    QByteArray pdf("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // Object numbers run from 1 to lastKey without gaps, so every offset gets filled.
    const int count = objects.lastKey() + 1;
    QList<qsizetype> offsets(count, 0);
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        offsets[object.key()] = pdf.size();
        pdf += QByteArray::number(object.key()) + " 0 obj\n" + object.value() + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    // Each xref line is exactly 20 bytes; entry 0 is the free-list head with generation 65535.
    pdf += "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
    for (int i = 1; i < count; ++i)
        pdf += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte offset of the xref keyword.
    pdf += "trailer\n<< /Size " + QByteArray::number(count) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table)
        + "\n%%EOF\n";
    return pdf;
}

QByteArray pageBmp(const Page &page, int pageNumber)
{
    const QByteArray grey = pixels(page, pageNumber);
    // BMP rows are padded to a multiple of 4 bytes: width 401 gives 1203 bytes, which pads to
    // 1204.
    const int rowBytes = (page.width * 3 + 3) / 4 * 4;
    const auto little = [](quint32 value, int width) {
        QByteArray bytes;
        for (int i = 0; i < width; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
        return bytes;
    };
    const quint32 dataSize = quint32(rowBytes) * quint32(page.height);
    // 14-byte file header plus 40-byte info header gives the data offset 54. Then 1 plane, 24
    // bits, no compression and 2835 pixels per metre (about 72 dpi). A positive height means rows
    // are stored bottom-up.
    QByteArray bmp = "BM" + little(54 + dataSize, 4) + little(0, 4) + little(54, 4) + little(40, 4)
        + little(quint32(page.width), 4) + little(quint32(page.height), 4) + little(1, 2) + little(24, 2) + little(0, 4)
        + little(dataSize, 4) + little(2835, 4) + little(2835, 4) + little(0, 4) + little(0, 4);
    // Bottom row first.
    for (int y = page.height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < page.width; ++x)
            row += QByteArray(3, grey[qsizetype(y) * page.width + x]);
        bmp += row.leftJustified(rowBytes, '\0');
    }
    return bmp;
}

} // namespace ImagePdf

/*
 * Writes the EPUB 3 navigation document and the NCX from one EpubNavigation. Both first level the
 * outline with entriesOf. They then walk it with one shared index that recursive writers advance,
 * opening a nested list wherever the level rises by one. An empty outline becomes a single entry,
 * the title, leading to page 1. The navigation document adds a hidden list of every page; the NCX
 * adds a play order for each target page and the outline's depth.
 */
#include "book/epubnavigation.h"

#include "book/epublayout.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <map>

namespace {

using EpubLayout::Ops;

QList<TocEntry> entriesOf(const EpubNavigation &navigation)
{
    if (navigation.outline.isEmpty())
        return { TocEntry { navigation.title, 0, 0 } };
    // A first entry below the top, or a step down by more than one, would
    // leave a list without its item; each entry is at most one below the
    // one before.
    QList<TocEntry> entries = navigation.outline;
    int previous = -1;
    for (TocEntry &entry : entries) {
        // Levels 2, 0, 3, 1 become 0, 0, 1, 1: each is held between 0 and one more than the level
        // before it.
        entry.level = std::clamp(entry.level, 0, previous + 1);
        previous = entry.level;
    }
    return entries;
}

QString titleOf(const TocEntry &entry)
{
    // Collapsing whitespace and line breaks keeps each title to one line.
    return entry.title.simplified();
}

QString hrefOf(const EpubNavigation &navigation, const TocEntry &entry)
{
    // pageIndex counts from 0 and pageHref counts from 1.
    return navigation.pageHref(entry.pageIndex + 1);
}

// Writes the entries from index *at on while they are at least level deep,
// as nested lists.
void writeNavList(
    QXmlStreamWriter &xml, const EpubNavigation &navigation, const QList<TocEntry> &entries, qsizetype *at, int level)
{
    xml.writeStartElement(QStringLiteral("ol"));
    // After entriesOf, and after any nested call returns, the next entry is never deeper than this
    // level, so the loop ends at the last entry or at a shallower one that belongs to a caller's
    // list.
    while (*at < entries.size() && entries[*at].level == level) {
        const TocEntry &entry = entries[*at];
        xml.writeStartElement(QStringLiteral("li"));
        xml.writeStartElement(QStringLiteral("a"));
        xml.writeAttribute(QStringLiteral("href"), hrefOf(navigation, entry));
        xml.writeCharacters(titleOf(entry));
        xml.writeEndElement();
        ++*at;
        // The deeper list is written inside the current li, before that li is closed, so it nests
        // under its parent entry.
        if (*at < entries.size() && entries[*at].level > level)
            writeNavList(xml, navigation, entries, at, level + 1);
        xml.writeEndElement(); // li
    }
    xml.writeEndElement(); // ol
}

// An NCX gives each target its place in reading order, the same for every
// entry that leads there: the rank of its page among the pages entries
// lead to.
std::map<int, int> playOrders(const QList<TocEntry> &entries)
{
    std::map<int, int> orders;
    for (const TocEntry &entry : entries)
        orders.emplace(entry.pageIndex, 0);
    int order = 0;
    for (auto &[page, rank] : orders)
        rank = ++order;
    return orders;
}

void writeNavPoints(QXmlStreamWriter &xml, const EpubNavigation &navigation, const QList<TocEntry> &entries,
    const std::map<int, int> &orders, qsizetype *at, int level)
{
    while (*at < entries.size() && entries[*at].level == level) {
        const TocEntry &entry = entries[*at];
        xml.writeStartElement(QStringLiteral("navPoint"));
        // The ids count entries from 1 in outline order, so they stay unique even when two entries
        // lead to the same page.
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("entry%1").arg(*at + 1));
        // Every entry's page was put into the map by playOrders, so at() always finds it.
        xml.writeAttribute(QStringLiteral("playOrder"), QString::number(orders.at(entry.pageIndex)));
        xml.writeStartElement(QStringLiteral("navLabel"));
        xml.writeTextElement(QStringLiteral("text"), titleOf(entry));
        xml.writeEndElement();
        xml.writeEmptyElement(QStringLiteral("content"));
        xml.writeAttribute(QStringLiteral("src"), hrefOf(navigation, entry));
        ++*at;
        if (*at < entries.size() && entries[*at].level > level)
            writeNavPoints(xml, navigation, entries, orders, at, level + 1);
        xml.writeEndElement(); // navPoint
    }
}

int depthOf(const QList<TocEntry> &entries)
{
    int depth = 1;
    for (const TocEntry &entry : entries)
        depth = std::max(depth, entry.level + 1);
    return depth;
}

} // namespace

QByteArray writeNavDocument(const EpubNavigation &navigation)
{
    const QList<TocEntry> entries = entriesOf(navigation);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    xml.writeStartElement(QStringLiteral("html"));
    xml.writeDefaultNamespace(EpubLayout::Xhtml);
    xml.writeNamespace(Ops, QStringLiteral("epub"));
    xml.writeAttribute(QStringLiteral("lang"), navigation.language);
    xml.writeAttribute(QStringLiteral("xml:lang"), navigation.language);
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeEmptyElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
    xml.writeTextElement(QStringLiteral("title"), navigation.title);
    xml.writeEndElement(); // head
    xml.writeStartElement(QStringLiteral("body"));

    xml.writeStartElement(QStringLiteral("nav"));
    xml.writeAttribute(Ops, QStringLiteral("type"), QStringLiteral("toc"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("toc"));
    xml.writeTextElement(QStringLiteral("h1"), QStringLiteral("Contents"));
    qsizetype at = 0;
    writeNavList(xml, navigation, entries, &at, 0);
    xml.writeEndElement(); // nav

    xml.writeStartElement(QStringLiteral("nav"));
    xml.writeAttribute(Ops, QStringLiteral("type"), QStringLiteral("page-list"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("pages"));
    // The page list is hidden from view; it links every page from 1 to pageCount, and a pageCount
    // of 0 leaves the ol empty.
    xml.writeAttribute(QStringLiteral("hidden"), QStringLiteral("hidden"));
    xml.writeStartElement(QStringLiteral("ol"));
    for (int page = 1; page <= navigation.pageCount; ++page) {
        xml.writeStartElement(QStringLiteral("li"));
        xml.writeStartElement(QStringLiteral("a"));
        xml.writeAttribute(QStringLiteral("href"), navigation.pageHref(page));
        xml.writeCharacters(QString::number(page));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement(); // ol
    xml.writeEndElement(); // nav

    xml.writeEndElement(); // body
    xml.writeEndElement(); // html
    xml.writeEndDocument();
    return bytes;
}

QByteArray writeNcx(const EpubNavigation &navigation)
{
    const QList<TocEntry> entries = entriesOf(navigation);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ncx"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.daisy.org/z3986/2005/ncx/"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2005-1"));
    xml.writeAttribute(QStringLiteral("xml:lang"), navigation.language);
    xml.writeStartElement(QStringLiteral("head"));
    const std::pair<QString, QString> meta[] = {
        { QStringLiteral("dtb:uid"), navigation.identifier },
        { QStringLiteral("dtb:depth"), QString::number(depthOf(entries)) },
        { QStringLiteral("dtb:totalPageCount"), QStringLiteral("0") },
        { QStringLiteral("dtb:maxPageNumber"), QStringLiteral("0") },
    };
    for (const auto &[name, content] : meta) {
        xml.writeEmptyElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("content"), content);
    }
    xml.writeEndElement(); // head
    xml.writeStartElement(QStringLiteral("docTitle"));
    xml.writeTextElement(QStringLiteral("text"), navigation.title);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("navMap"));
    qsizetype at = 0;
    // Play orders are worked out once from all entries, before the recursive walk starts.
    writeNavPoints(xml, navigation, entries, playOrders(entries), &at, 0);
    xml.writeEndElement(); // navMap
    xml.writeEndElement(); // ncx
    xml.writeEndDocument();
    return bytes;
}

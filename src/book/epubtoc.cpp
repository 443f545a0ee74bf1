/*
 * Parses either EPUB table of contents format into a flat list of EpubTocLink in document order,
 * nesting kept as level. Both readers stream with QXmlStreamReader, keep a stack of indices into
 * the output for the entries they are inside, and fill the title and target of the innermost one.
 * A parse error shows only after the loop, where throwIfBroken turns it into BookFault.
 */
#include "book/epubtoc.h"

#include "book/bookfault.h"
#include "book/epubhref.h"
#include "book/epublayout.h"

#include <QXmlStreamReader>

namespace {

void setTarget(EpubTocLink &entry, const QString &fromFile, const QString &href)
{
    // The entry keeps an empty path, which the reader maps to page -1.
    if (href.trimmed().isEmpty())
        return; // a heading without a link
    const EpubHref link = resolveEpubHref(fromFile, href);
    // A link resolving outside the book also leaves path and fragment empty.
    if (link.kind == EpubHref::Kind::Inside) {
        entry.path = link.path;
        entry.fragment = link.fragment;
    }
}

void throwIfBroken(const QXmlStreamReader &xml, const QString &path)
{
    if (xml.hasError())
        throw BookFault(QStringLiteral("%1 is not well-formed XML: %2 (line %3)")
                            .arg(path, xml.errorString())
                            .arg(xml.lineNumber()));
}

} // namespace

QList<EpubTocLink> readNcxToc(const QByteArray &data, const QString &ncxPath)
{
    QList<EpubTocLink> toc;
    QList<qsizetype> open; // entries of the navPoints we are inside
    bool inNavMap = false;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            // Leaving navMap makes every later element be ignored until another navMap starts.
            if (xml.name() == u"navMap")
                inNavMap = false;
            else if (xml.name() == u"navPoint" && !open.isEmpty())
                open.removeLast();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"navMap") {
            inNavMap = true;
        } else if (!inNavMap) {
            continue;
        } else if (xml.name() == u"navPoint") {
            // The level is the nesting depth at this point: a top-level navPoint gets 0, one
            // inside it 1.
            toc.append({ {}, int(open.size()), {}, {} });
            open.append(toc.size() - 1);
        } else if (xml.name() == u"text" && !open.isEmpty() && toc[open.last()].title.isEmpty()) {
            // readElementText consumes the element's end tag, so it never reaches the end-element
            // branch.
            toc[open.last()].title = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        } else if (xml.name() == u"content" && !open.isEmpty()) {
            setTarget(toc[open.last()], ncxPath, xml.attributes().value(QStringLiteral("src")).toString());
        }
    }
    throwIfBroken(xml, ncxPath);
    return toc;
}

QList<EpubTocLink> readNavToc(const QByteArray &data, const QString &navPath)
{
    QList<EpubTocLink> toc;
    // Nested nav elements inside the toc nav also count, so closing an inner one does not end the
    // toc early.
    int navDepth = 0; // inside the toc nav when positive
    int listDepth = 0;
    QList<qsizetype> open; // entries of the list items we are inside
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (navDepth > 0 && xml.name() == u"nav")
                --navDepth;
            else if (navDepth > 0 && xml.name() == u"ol")
                --listDepth;
            else if (navDepth > 0 && xml.name() == u"li" && !open.isEmpty())
                open.removeLast();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"nav") {
            const QStringList types
                = xml.attributes().value(EpubLayout::Ops, QStringLiteral("type")).toString().split(u' ');
            // epub:type may hold several space-separated tokens; the nav is taken when one of them
            // is toc.
            if (navDepth > 0 || types.contains(QStringLiteral("toc")))
                ++navDepth;
            else
                xml.skipCurrentElement(); // page lists and landmarks
        } else if (navDepth == 0) {
            continue;
        } else if (xml.name() == u"ol") {
            ++listDepth;
        } else if (xml.name() == u"li") {
            // The level is ol depth minus one: an li in the outermost ol gets 0, one in a list
            // inside it 1; an li outside any ol is clamped to 0.
            toc.append({ {}, qMax(0, listDepth - 1), {}, {} });
            open.append(toc.size() - 1);
        } else if ((xml.name() == u"a" || xml.name() == u"span") && !open.isEmpty()
            && toc[open.last()].title.isEmpty()) {
            EpubTocLink &entry = toc[open.last()];
            // The href must be read before readElementText, which moves the reader past the
            // element and its attributes.
            setTarget(entry, navPath, xml.attributes().value(QStringLiteral("href")).toString());
            entry.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        }
    }
    throwIfBroken(xml, navPath);
    return toc;
}

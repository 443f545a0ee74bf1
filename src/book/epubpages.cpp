#include "book/epubpages.h"

#include "book/bookfault.h"
#include "book/epubhref.h"
#include "book/epublayout.h"
#include "book/imageprobe.h"
#include "book/placedwords.h"

#include <QXmlStreamReader>

namespace {

const QString XLink = QStringLiteral("http://www.w3.org/1999/xlink");

bool isMarkup(const QString &mediaType)
{
    return mediaType == EpubLayout::XhtmlMediaType || mediaType == u"text/html" || mediaType == u"image/svg+xml";
}

// The picture's link: src of <img>, href of SVG <image> (xlink:href, or
// plain href since SVG 2).
QString pictureLink(const QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == u"img")
        return attributes.value(QStringLiteral("src")).toString();
    if (attributes.hasAttribute(XLink, QStringLiteral("href")))
        return attributes.value(XLink, QStringLiteral("href")).toString();
    return attributes.value(QStringLiteral("href")).toString();
}

// A picture written into the document itself, as base64 or URL-encoded data.
QByteArray dataUriBytes(const QString &link)
{
    const qsizetype comma = link.indexOf(u',');
    if (comma < 0)
        return {};
    const QByteArray data = link.mid(comma + 1).toLatin1();
    if (link.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(data);
    return QByteArray::fromPercentEncoding(data);
}

BookImage picture(const ZipArchive &archive, const QString &document, const QString &link, QString *path)
{
    if (link.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const QString source = QStringLiteral("a data: URI in %1").arg(document);
        if (const std::optional<BookImage> image = probeImage(dataUriBytes(link), source))
            return *image;
        throw BookFault(QStringLiteral("%1 is not a JPEG, PNG, GIF or BMP image").arg(source));
    }
    const EpubHref href = resolveEpubHref(document, link);
    if (href.kind != EpubHref::Kind::Inside)
        throw BookFault(QStringLiteral("%1 shows \"%2\", which is not in the book").arg(document, link));
    *path = href.path;
    if (!archive.contains(href.path))
        throw BookFault(QStringLiteral("%1 shows %2, which is missing from the EPUB").arg(document, href.path));
    if (const std::optional<BookImage> image = probeImage(archive.read(href.path), href.path))
        return *image;
    throw BookFault(QStringLiteral("%1 is not a JPEG, PNG, GIF or BMP image").arg(href.path));
}

} // namespace

int EpubPages::pageAt(const QString &path, const QString &fragment) const
{
    int page = documentStarts.value(path, -1);
    if (!fragment.isEmpty())
        page = anchors.value(path + u'#' + fragment, page);
    return page < pages.size() ? page : -1;
}

EpubPages readEpubPages(const ZipArchive &archive, const EpubPackage &package)
{
    EpubPages found;
    for (const EpubPackage::Item &item : package.spine) {
        if (item.path.isEmpty())
            throw BookFault(QStringLiteral("a spine item \"%1\" lies outside the book").arg(item.id));
        if (!isMarkup(item.mediaType) || found.documentStarts.contains(item.path))
            continue;
        found.documentStarts.insert(item.path, int(found.pages.size()));
        QXmlStreamReader xml(archive.read(item.path));
        QList<BookImage> shown;
        QList<QPair<QString, int>> ids; // with the pictures shown before them
        QList<BookWord> words;
        QStringList styles; // of the open elements, innermost last
        bool inBody = false;
        bool onlyCover = true;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement()) {
                styles.removeLast();
                inBody = inBody && xml.name() != u"body";
                continue;
            }
            if (xml.isCharacters() && inBody && !xml.isWhitespace()) {
                const QString text = xml.text().toString().simplified();
                if (!text.isEmpty())
                    words.append({ text, EpubLayout::placedBox(styles.isEmpty() ? QString() : styles.last()) });
                continue;
            }
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            styles.append(attributes.value(QStringLiteral("style")).toString());
            inBody = inBody || xml.name() == u"body";
            for (const QString &name : { QStringLiteral("id"), QStringLiteral("name") }) {
                const QString id = attributes.value(name).toString();
                if (!id.isEmpty() && (name == u"id" || xml.name() == u"a"))
                    ids.append({ item.path + u'#' + id, int(shown.size()) });
            }
            if (xml.name() != u"img" && xml.name() != u"image")
                continue;
            const QString link = pictureLink(xml);
            if (link.isEmpty())
                continue;
            QString path;
            shown.append(picture(archive, item.path, link, &path));
            onlyCover = onlyCover && !path.isEmpty() && path == package.coverImagePath;
        }
        if (xml.hasError())
            throw BookFault(QStringLiteral("%1 is not well-formed XML: %2 (line %3)")
                                .arg(item.path, xml.errorString())
                                .arg(xml.lineNumber()));
        // calibre opens every EPUB with a title page showing nothing but
        // the cover picture, a picture of its own: a rendering of title and
        // authors unless --cover gives one. A PDF of N page pictures becomes
        // that title page and N pages. A first document showing only the
        // cover picture is such a title page, not a page of the book.
        // A fixed-layout book has no such page: each document is a page.
        const bool titlePage = !package.fixedLayout && found.pages.isEmpty() && !shown.isEmpty() && onlyCover;
        for (const auto &[id, before] : std::as_const(ids))
            found.anchors.insert(id, int(found.pages.size()) + (titlePage ? 0 : before));
        if (titlePage || shown.isEmpty())
            continue;
        found.pages += shown;
        found.pageText.append(words);
        for (qsizetype more = 1; more < shown.size(); ++more)
            found.pageText.append(QList<BookWord>());
    }
    return found;
}

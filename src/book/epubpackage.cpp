/*
 * Reads an EPUB's package document, which container.xml names. One pass over its XML gathers the
 * title, language, creators, the ids of the cover and the NCX, the manifest items and the spine's
 * idrefs; a second step joins them. A creator counts as an author when its role, given inline or
 * by a refining meta, is empty or "aut". The cover, NCX and navigation paths come first from the
 * ids the package names, then from the first manifest item with the matching property or media
 * type. Broken XML, or a spine that names an unknown item, raises BookFault.
 */
#include "book/epubpackage.h"

#include "book/bookfault.h"
#include "book/epubhref.h"
#include "book/epublayout.h"

#include <QHash>
#include <QXmlStreamReader>

namespace {

using EpubLayout::ContainerPath;
using EpubLayout::DublinCore;

// The first attribute with that local name is taken, whatever its prefix; if there is none, the
// result is an empty string.
QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    // By local name: opf:role and role are the same attribute to us.
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
        if (attribute.name() == name)
            return attribute.value().toString();
    }
    return {};
}

void throwIfBroken(const QXmlStreamReader &xml, const QString &path)
{
    if (xml.hasError())
        throw BookFault(QStringLiteral("%1 is not well-formed XML: %2 (line %3)")
                            .arg(path, xml.errorString())
                            .arg(xml.lineNumber()));
}

QString packagePath(const ZipArchive &archive)
{
    if (!archive.contains(ContainerPath))
        throw BookFault(QStringLiteral("not an EPUB: %1 is missing").arg(ContainerPath));
    QXmlStreamReader xml(archive.read(ContainerPath));
    QString found;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"rootfile") {
            const QString path = attribute(xml, u"full-path");
            const QString type = attribute(xml, u"media-type");
            // The first rootfile is kept unless one with the package media type comes along, which
            // replaces it and ends the search.
            if (found.isEmpty() || type == EpubLayout::PackageMediaType)
                found = path;
            if (type == EpubLayout::PackageMediaType)
                break;
        }
    }
    // The reader stops at its first error, which also makes atEnd true, so the error is checked
    // only after the loop.
    throwIfBroken(xml, ContainerPath);
    if (found.isEmpty())
        throw BookFault(QStringLiteral("%1 names no package document").arg(ContainerPath));
    return found;
}

} // namespace

EpubPackage readEpubPackage(const ZipArchive &archive)
{
    EpubPackage package;
    package.opfPath = packagePath(archive);
    QXmlStreamReader xml(archive.read(package.opfPath));

    struct Creator {
        QString id;
        QString name;
        QString role;
    };
    QList<Creator> creators;
    QHash<QString, QString> refinedRoles; // creator id -> role
    QString coverId;
    QString ncxId;
    QStringList spineIds;

    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"package") {
            package.version = attribute(xml, u"version");
        } else if (name == u"title" && xml.namespaceUri() == DublinCore) {
            // Only the first dc:title and the first dc:language count; IncludeChildElements
            // gathers text from nested elements too.
            const QString title = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            if (package.title.isEmpty())
                package.title = title;
        } else if (name == u"language" && xml.namespaceUri() == DublinCore) {
            const QString language = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (package.language.isEmpty())
                package.language = language;
        } else if (name == u"creator" && xml.namespaceUri() == DublinCore) {
            // The id and role are read before readElementText moves the reader past the start tag
            // that carries them.
            Creator creator { attribute(xml, u"id"), {}, attribute(xml, u"role") };
            creator.name = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            creators.append(creator);
        } else if (name == u"meta") {
            // The cover meta names a manifest id, which is looked up once the manifest has been
            // read.
            if (attribute(xml, u"name") == u"cover")
                coverId = attribute(xml, u"content");
            else if (attribute(xml, u"property") == EpubLayout::RenditionLayout)
                package.fixedLayout = xml.readElementText().trimmed() == EpubLayout::PrePaginated;
            else if (const QString refines = attribute(xml, u"refines");
                     attribute(xml, u"property") == u"role" && refines.startsWith(u'#'))
                refinedRoles.insert(refines.mid(1), xml.readElementText().trimmed()); // moves past the element
        } else if (name == u"item") {
            // An item whose href has a scheme or climbs out of the archive keeps an empty path.
            const EpubHref href = resolveEpubHref(package.opfPath, attribute(xml, u"href"));
            package.manifest.append(
                { attribute(xml, u"id"), href.kind == EpubHref::Kind::Inside ? href.path : QString(),
                    attribute(xml, u"media-type"), attribute(xml, u"properties").split(u' ', Qt::SkipEmptyParts) });
        } else if (name == u"spine") {
            ncxId = attribute(xml, u"toc");
        } else if (name == u"itemref") {
            spineIds.append(attribute(xml, u"idref"));
        }
    }
    throwIfBroken(xml, package.opfPath);

    for (const Creator &creator : creators) {
        // An inline role comes before one set by a refining meta.
        const QString role = creator.role.isEmpty() ? refinedRoles.value(creator.id) : creator.role;
        if (!creator.name.isEmpty() && (role.isEmpty() || role == u"aut"))
            package.authors.append(creator.name);
    }
    QHash<QString, EpubPackage::Item> byId;
    // If two items share an id, the later one replaces the earlier one here.
    for (const EpubPackage::Item &item : std::as_const(package.manifest))
        byId.insert(item.id, item);
    for (const QString &id : spineIds) {
        if (!byId.contains(id))
            throw BookFault(QStringLiteral("the spine names item \"%1\", which the manifest lacks").arg(id));
        package.spine.append(byId.value(id));
    }

    // The cover meta is used only when it names an image item.
    if (byId.contains(coverId) && byId.value(coverId).mediaType.startsWith(u"image/"))
        package.coverImagePath = byId.value(coverId).path;
    if (byId.contains(ncxId))
        package.ncxPath = byId.value(ncxId).path;
    // Each fallback takes the first manifest item that matches, and only when nothing before has
    // set that path.
    for (const EpubPackage::Item &item : std::as_const(package.manifest)) {
        if (package.coverImagePath.isEmpty() && item.properties.contains(EpubLayout::CoverImage))
            package.coverImagePath = item.path;
        if (package.ncxPath.isEmpty() && item.mediaType == EpubLayout::NcxMediaType)
            package.ncxPath = item.path;
        if (package.navPath.isEmpty() && item.properties.contains(EpubLayout::Navigation))
            package.navPath = item.path;
    }
    return package;
}

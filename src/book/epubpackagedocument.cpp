/*
 * Serializes an EpubPackageDocument into the OPF of a fixed-layout EPUB 3, writing the package
 * element, then metadata, manifest and spine in that order. The caller's fields go out as given;
 * the writer only decides which optional elements and attributes appear, and fixes the layout to
 * pre-paginated pages without spreads.
 */
#include "book/epubpackagedocument.h"

#include "book/epublayout.h"

#include <QXmlStreamWriter>

namespace {

using EpubLayout::DublinCore;

// Writes an EPUB 3 property meta with the value as its text; the property name goes out as given,
// prefix included, such as dcterms:modified.
void writeMeta(QXmlStreamWriter &xml, const QString &property, const QString &value)
{
    xml.writeStartElement(QStringLiteral("meta"));
    xml.writeAttribute(QStringLiteral("property"), property);
    xml.writeCharacters(value);
    xml.writeEndElement();
}

} // namespace

QByteArray writePackageDocument(const EpubPackageDocument &package)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("package"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.idpf.org/2007/opf"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("3.0"));
    // The unique-identifier value must equal the id given to dc:identifier below, or the package
    // names no identifier.
    xml.writeAttribute(QStringLiteral("unique-identifier"), QStringLiteral("book-id"));
    // The same language string also goes into dc:language, so both always agree.
    xml.writeAttribute(QStringLiteral("xml:lang"), package.language);

    xml.writeStartElement(QStringLiteral("metadata"));
    xml.writeNamespace(DublinCore, QStringLiteral("dc"));
    xml.writeStartElement(DublinCore, QStringLiteral("identifier"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("book-id"));
    xml.writeCharacters(package.identifier);
    xml.writeEndElement();
    xml.writeTextElement(DublinCore, QStringLiteral("title"), package.title);
    // An empty author leaves out dc:creator entirely rather than writing an empty one.
    if (!package.author.isEmpty())
        xml.writeTextElement(DublinCore, QStringLiteral("creator"), package.author);
    xml.writeTextElement(DublinCore, QStringLiteral("language"), package.language);
    if (!package.date.isEmpty())
        xml.writeTextElement(DublinCore, QStringLiteral("date"), package.date);
    // dcterms:modified is written unconditionally, since EPUB 3 requires it.
    writeMeta(xml, QStringLiteral("dcterms:modified"), package.modified);
    writeMeta(xml, EpubLayout::RenditionLayout, EpubLayout::PrePaginated);
    writeMeta(xml, QStringLiteral("rendition:spread"), QStringLiteral("none"));
    // The EPUB 2 cover meta names a manifest item id, not a path; writeEmptyElement lets the
    // attributes follow it.
    if (!package.coverId.isEmpty()) {
        xml.writeEmptyElement(QStringLiteral("meta"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("cover"));
        xml.writeAttribute(QStringLiteral("content"), package.coverId);
    }
    xml.writeEndElement(); // metadata

    xml.writeStartElement(QStringLiteral("manifest"));
    // Items keep the vector's order; properties is left out when empty, so only items such as the
    // cover picture or nav carry it.
    for (const EpubPackageDocument::Item &item : package.manifest) {
        xml.writeEmptyElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("id"), item.id);
        xml.writeAttribute(QStringLiteral("href"), item.href);
        xml.writeAttribute(QStringLiteral("media-type"), item.mediaType);
        if (!item.properties.isEmpty())
            xml.writeAttribute(QStringLiteral("properties"), item.properties);
    }
    xml.writeEndElement(); // manifest

    xml.writeStartElement(QStringLiteral("spine"));
    // The toc attribute names the NCX item by id for EPUB 2 readers.
    if (!package.ncxId.isEmpty())
        xml.writeAttribute(QStringLiteral("toc"), package.ncxId);
    for (const QString &id : package.spine) {
        xml.writeEmptyElement(QStringLiteral("itemref"));
        xml.writeAttribute(QStringLiteral("idref"), id);
    }
    xml.writeEndElement(); // spine
    xml.writeEndElement(); // package
    xml.writeEndDocument();
    return bytes;
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A table of contents entry of an EPUB with its target still a link: the
// archive path of the document and the id in it.
struct EpubTocLink {
    QString title;
    int level = 0;
    QString path; // empty when the link leads out of the book
    QString fragment;
};

// EPUB 2: the navMap of the NCX file, navPoints nested.
QList<EpubTocLink> readNcxToc(const QByteArray &xml, const QString &ncxPath);
// EPUB 3: the <nav epub:type="toc"> of the navigation document, lists nested.
QList<EpubTocLink> readNavToc(const QByteArray &xml, const QString &navPath);
// Both raise BookFault for a document that is not well-formed XML.

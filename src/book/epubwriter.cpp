/*
 * Builds a fixed-layout EPUB 3 archive as pages arrive. The constructor writes container.xml and
 * the shared style sheet; each addPage writes one picture and its page document and records their
 * manifest items and spine id; commit writes the nav document, NCX and package document from that
 * record and then commits the archive. The order is constructor, addPage in page order, then
 * commit, with package.opf written last since it lists everything.
 */
#include "book/epubwriter.h"

#include "book/epublayout.h"
#include "book/epubnavigation.h"
#include "book/epubpagedocument.h"

#include <QDateTime>
#include <QUuid>
#include <QXmlStreamWriter>

namespace {

// Everything but mimetype and META-INF lives in one folder; pages and
// pictures in folders of their own below it.
const QString Root = QStringLiteral("EPUB/");

QString pageName(int page)
{
    // Zero-padded to four digits: page 7 gives "0007"; the width is a minimum, so 12345 stays
    // "12345".
    return QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0'));
}

QString pageHref(int page)
{
    // Relative to Root, like every manifest href, because package.opf lives in that folder.
    return QStringLiteral("pages/") + pageName(page) + QStringLiteral(".xhtml");
}

QByteArray containerDocument()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("container"));
    xml.writeDefaultNamespace(EpubLayout::ContainerNamespace);
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("rootfiles"));
    xml.writeEmptyElement(QStringLiteral("rootfile"));
    // This path must match where commit writes package.opf.
    xml.writeAttribute(QStringLiteral("full-path"), Root + QStringLiteral("package.opf"));
    xml.writeAttribute(QStringLiteral("media-type"), EpubLayout::PackageMediaType);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

struct PictureType {
    QString extension;
    QString mediaType;
};

PictureType pictureType(BookPage::Format format)
{
    // Jpeg and any format not listed are written as JPEG.
    switch (format) {
    case BookPage::Format::Png:
        return { QStringLiteral(".png"), QStringLiteral("image/png") };
    case BookPage::Format::Gif:
        return { QStringLiteral(".gif"), QStringLiteral("image/gif") };
    case BookPage::Format::Jpeg:
        break;
    }
    return { QStringLiteral(".jpg"), QStringLiteral("image/jpeg") };
}

} // namespace

EpubWriter::EpubWriter(const std::filesystem::path &target)
    : m_archive(target)
{
    m_archive.addCompressed(EpubLayout::ContainerPath, containerDocument());
    m_archive.addCompressed(Root + QStringLiteral("page.css"), pageStyleSheet());
    // The style item is recorded first, so it leads the manifest ahead of every page.
    m_manifest.push_back({ QStringLiteral("style"), QStringLiteral("page.css"), QStringLiteral("text/css"), {} });
}

void EpubWriter::addPage(const BookPage &page)
{
    // Pages are numbered from 1, and number 1 is the one whose picture becomes the cover.
    const int number = ++m_pageCount;
    const QString name = pageName(number);
    const PictureType type = pictureType(page.format);
    const QString picture = QStringLiteral("images/") + name + type.extension;
    m_archive.addPicture(Root + picture, page.picture);
    // The first page's picture is the cover: declared, and shown once, as
    // the first page.
    m_manifest.push_back(
        { QStringLiteral("image") + name, picture, type.mediaType, number == 1 ? EpubLayout::CoverImage : QString() });

    EpubPage view;
    view.number = number;
    view.width = page.size.width();
    view.height = page.size.height();
    // Page documents sit in pages/, so links climb one folder, as in "../images/0001.png".
    view.pictureHref = QStringLiteral("../") + picture;
    view.styleHref = QStringLiteral("../page.css");
    // The pointer is only read inside writePageDocument, before addPage returns, while page is
    // still alive.
    view.words = &page.words;
    m_archive.addCompressed(Root + pageHref(number), writePageDocument(view));
    m_manifest.push_back({ QStringLiteral("page") + name, pageHref(number), EpubLayout::XhtmlMediaType, {} });
    m_spine.push_back(QStringLiteral("page") + name);
}

void EpubWriter::commit(const BookMetadata &metadata, const QList<TocEntry> &outline)
{
    EpubPackageDocument package;
    package.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).prepend(QStringLiteral("urn:uuid:"));
    package.title = metadata.title;
    package.author = metadata.author;
    package.language = metadata.language;
    package.date = metadata.date;
    package.modified = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    package.coverId = QStringLiteral("image") + pageName(1);
    package.ncxId = QStringLiteral("ncx");

    EpubNavigation navigation;
    navigation.identifier = package.identifier;
    navigation.title = package.title;
    navigation.language = package.language;
    navigation.pageCount = m_pageCount;
    navigation.outline = outline;
    // Handing over the same function makes nav and NCX link to exactly the file names addPage
    // wrote.
    navigation.pageHref = pageHref;
    m_archive.addCompressed(Root + QStringLiteral("nav.xhtml"), writeNavDocument(navigation));
    m_archive.addCompressed(Root + QStringLiteral("toc.ncx"), writeNcx(navigation));

    package.manifest = m_manifest;
    package.manifest.push_back(
        { QStringLiteral("nav"), QStringLiteral("nav.xhtml"), EpubLayout::XhtmlMediaType, EpubLayout::Navigation });
    package.manifest.push_back({ package.ncxId, QStringLiteral("toc.ncx"), EpubLayout::NcxMediaType, {} });
    package.spine = m_spine;
    m_archive.addCompressed(Root + QStringLiteral("package.opf"), writePackageDocument(package));
    // The archive is committed last, after package.opf has been added.
    m_archive.commit();
}

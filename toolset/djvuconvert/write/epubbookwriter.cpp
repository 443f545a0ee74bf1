#include "write/epubbookwriter.h"

#include "write/epubnavigation.h"
#include "write/epubpagedocument.h"

#include <QDateTime>
#include <QUuid>
#include <QXmlStreamWriter>

namespace {

// Everything but mimetype and META-INF lives in one folder; pages and
// pictures in folders of their own below it.
const std::string Root = "EPUB/";

QString pageName(int page)
{
    return QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0'));
}

QString pageHref(int page)
{
    return QStringLiteral("pages/") + pageName(page) + QStringLiteral(".xhtml");
}

QByteArray containerDocument()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("container"));
    xml.writeDefaultNamespace(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:container"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("rootfiles"));
    xml.writeEmptyElement(QStringLiteral("rootfile"));
    xml.writeAttribute(QStringLiteral("full-path"), QString::fromStdString(Root) + QStringLiteral("package.opf"));
    xml.writeAttribute(QStringLiteral("media-type"), QStringLiteral("application/oebps-package+xml"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

EpubBookWriter::EpubBookWriter(const std::filesystem::path &target)
    : m_archive(target)
{
    m_archive.addCompressed("META-INF/container.xml", containerDocument());
    m_archive.addCompressed(Root + "page.css", pageStyleSheet());
    m_manifest.push_back({ QStringLiteral("style"), QStringLiteral("page.css"), QStringLiteral("text/css"), {} });
}

void EpubBookWriter::addPage(const EncodedPage &page)
{
    const int number = ++m_pageCount;
    const QString name = pageName(number);
    const bool png = page.format == EncodedPage::Format::Png;
    const QString picture = QStringLiteral("images/") + name + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    m_archive.addPicture(Root + picture.toStdString(), page.bytes);
    // The first page's picture is the cover: declared, and shown once, as
    // the first page.
    m_manifest.push_back(
        { QStringLiteral("image") + name, picture, png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"),
            number == 1 ? QStringLiteral("cover-image") : QString() });

    EpubPage view;
    view.number = number;
    view.width = page.width;
    view.height = page.height;
    view.pictureHref = QStringLiteral("../") + picture;
    view.styleHref = QStringLiteral("../page.css");
    view.words = &page.words;
    m_archive.addCompressed(Root + pageHref(number).toStdString(), writePageDocument(view));
    m_manifest.push_back(
        { QStringLiteral("page") + name, pageHref(number), QStringLiteral("application/xhtml+xml"), {} });
    m_spine.push_back(QStringLiteral("page") + name);
}

void EpubBookWriter::commit(const EpubDescription &description)
{
    EpubPackageDocument package;
    package.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).prepend(QStringLiteral("urn:uuid:"));
    package.title = fromUtf8(description.title);
    package.author = fromUtf8(description.author);
    package.language = fromUtf8(description.language);
    package.date = fromUtf8(description.date);
    package.modified = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    package.coverId = QStringLiteral("image") + pageName(1);
    package.ncxId = QStringLiteral("ncx");

    EpubNavigation navigation;
    navigation.identifier = package.identifier;
    navigation.title = package.title;
    navigation.language = package.language;
    navigation.pageCount = m_pageCount;
    navigation.outline = description.outline;
    navigation.pageHref = pageHref;
    m_archive.addCompressed(Root + "nav.xhtml", writeNavDocument(navigation));
    m_archive.addCompressed(Root + "toc.ncx", writeNcx(navigation));

    package.manifest = m_manifest;
    package.manifest.push_back({ QStringLiteral("nav"), QStringLiteral("nav.xhtml"),
        QStringLiteral("application/xhtml+xml"), QStringLiteral("nav") });
    package.manifest.push_back(
        { package.ncxId, QStringLiteral("toc.ncx"), QStringLiteral("application/x-dtbncx+xml"), {} });
    package.spine = m_spine;
    m_archive.addCompressed(Root + "package.opf", writePackageDocument(package));
    m_archive.commit();
}

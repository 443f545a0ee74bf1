#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

// What the EPUB reader and writer both go by: the names and types that tie
// the package together, and how a page places a word over its picture.
namespace EpubLayout {

// The archive's first entry, stored, and what it says.
inline const QString MimetypeName = QStringLiteral("mimetype");
inline const QByteArray MimetypeContent = QByteArrayLiteral("application/epub+zip");
// The one fixed path: it names the package document.
inline const QString ContainerPath = QStringLiteral("META-INF/container.xml");
inline const QString ContainerNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:container");

inline const QString PackageMediaType = QStringLiteral("application/oebps-package+xml");
inline const QString XhtmlMediaType = QStringLiteral("application/xhtml+xml");
inline const QString NcxMediaType = QStringLiteral("application/x-dtbncx+xml");

inline const QString DublinCore = QStringLiteral("http://purl.org/dc/elements/1.1/");
inline const QString Ops = QStringLiteral("http://www.idpf.org/2007/ops");
inline const QString Xhtml = QStringLiteral("http://www.w3.org/1999/xhtml");

// Manifest item properties.
inline const QString CoverImage = QStringLiteral("cover-image");
inline const QString Navigation = QStringLiteral("nav");
// A package whose every spine document is one page at its own size.
inline const QString RenditionLayout = QStringLiteral("rendition:layout");
inline const QString PrePaginated = QStringLiteral("pre-paginated");

// A word's place over its page picture, in the picture's pixels, as the
// start of an element's style: "left:..px;top:..px;width:..px;height:..px".
QString placedBoxStyle(const QRect &box);
// A word's text as a page carries it: control characters, which XML has no
// place for, become spaces, and a word is one line.
QString placedWordText(QString text);
// The whole style of an invisible word over its picture: its box, then a
// font size and letter spacing that make its text cover the word.
QString placedWordStyle(const QRect &box, const QString &text);
// The box a style attribute places its element at; null unless it gives
// left, top, width and height in pixels.
QRect placedBox(const QString &style);

} // namespace EpubLayout

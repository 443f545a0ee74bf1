/*
 * Turns an EPUB's bytes into BookContents in a fixed sequence: mimetype check, package document,
 * cover, spine pictures with their words, then the table of contents mapped to page indices. Any
 * failing step raises BookFault, so readable is set only once all of them have succeeded.
 */
#include "book/epubreader.h"

#include "book/bookfault.h"
#include "book/epublayout.h"
#include "book/epubpackage.h"
#include "book/epubpages.h"
#include "book/epubtoc.h"
#include "book/imageprobe.h"
#include "book/ziparchive.h"

BookContents readEpubBook(const QByteArray &file)
{
    const ZipArchive archive(file);
    // The mimetype entry is optional to readers, but when there it must
    // say what the archive is.
    if (archive.contains(EpubLayout::MimetypeName)) {
        // Trimming lets a trailing newline in the mimetype entry still match.
        const QByteArray type = archive.read(EpubLayout::MimetypeName).trimmed();
        if (type != EpubLayout::MimetypeContent)
            throw BookFault(
                QStringLiteral("not an EPUB: its mimetype is \"%1\"").arg(QString::fromUtf8(type.left(80))));
    }
    const EpubPackage package = readEpubPackage(archive);

    BookContents book;
    book.title = package.title;
    book.authors = package.authors;
    book.language = package.language;
    if (!package.coverImagePath.isEmpty()) {
        // A cover that is not a known picture format makes the whole book unreadable.
        book.cover = probeImage(archive.read(package.coverImagePath), package.coverImagePath);
        if (!book.cover)
            throw BookFault(
                QStringLiteral("the cover %1 is not a JPEG, PNG, GIF or BMP image").arg(package.coverImagePath));
    }

    const EpubPages pages = readEpubPages(archive, package);
    book.pages = pages.pages;
    book.pageText = pages.pageText;

    // Version "3.0" prefers the nav document and "2.0" the NCX; either falls back to the other
    // when the preferred path is empty.
    const bool preferNav = package.version.startsWith(u'3');
    QList<EpubTocLink> links;
    if (!package.navPath.isEmpty() && (preferNav || package.ncxPath.isEmpty()))
        links = readNavToc(archive.read(package.navPath), package.navPath);
    else if (!package.ncxPath.isEmpty())
        links = readNcxToc(archive.read(package.ncxPath), package.ncxPath);
    for (const EpubTocLink &link : links)
        book.toc.append({ link.title, link.level, link.path.isEmpty() ? -1 : pages.pageAt(link.path, link.fragment) });

    book.readable = true;
    return book;
}

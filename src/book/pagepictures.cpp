#include "book/pagepictures.h"

#include "book/bookfault.h"
#include "book/imageprobe.h"
#include "book/mobireader.h"
#include "book/palmdatabase.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <new>

namespace {

// As large as the books the reader takes.
constexpr qint64 LargestBook = qint64(1) << 30;

// Which record gets which picture, from one part's pages; empty when all
// pages match, otherwise why not.
QString assignPictures(
    const BookContents &part, const QList<QByteArray> &pictures, BookFormat format, QHash<qint64, QByteArray> *replaced)
{
    if (part.pages.size() != pictures.size())
        return QStringLiteral("the book shows %1 pictures for %2 pages").arg(part.pages.size()).arg(pictures.size());
    for (qsizetype index = 0; index < pictures.size(); ++index) {
        const BookImage &shown = part.pages[index];
        const int page = int(index) + 1;
        const std::optional<BookImage> picture = probeImage(pictures[index], QStringLiteral("page %1").arg(page));
        if (!picture)
            return QStringLiteral("the picture of page %1 is no image").arg(page);
        if (format == BookFormat::Mobi && picture->format == "png")
            return QStringLiteral("the picture of page %1 is a PNG, which a MOBI book cannot show").arg(page);
        if (picture->size != shown.size)
            return QStringLiteral("page %1 is %2x%3 pixels in the book, %4x%5 as encoded")
                .arg(page)
                .arg(shown.size.width())
                .arg(shown.size.height())
                .arg(picture->size.width())
                .arg(picture->size.height());
        if (part.cover && part.cover->record == shown.record)
            return QStringLiteral("page %1 is shown from the cover's record").arg(page);
        const auto earlier = replaced->constFind(shown.record);
        if (earlier != replaced->cend() && *earlier != pictures[index])
            return QStringLiteral("record %1 is shown as two different pages").arg(shown.record);
        replaced->insert(shown.record, pictures[index]);
    }
    return {};
}

QString replaceIn(const QByteArray &book, const QString &bookPath, BookFormat format, const QList<QByteArray> &pictures)
{
    QList<BookContents> parts { readMobiBook(book, format) };
    if (format == BookFormat::Mobi && hasKf8Part(book))
        parts.append(readMobiBook(book, BookFormat::Azw3));
    QHash<qint64, QByteArray> replaced;
    for (const BookContents &part : parts) {
        if (const QString problem = assignPictures(part, pictures, format, &replaced); !problem.isEmpty())
            return problem;
    }
    const QByteArray rebuilt = PalmDatabase(book).withRecords(replaced);
    QSaveFile file(bookPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(rebuilt) != rebuilt.size() || !file.commit())
        return QStringLiteral("cannot write the book: %1").arg(file.errorString());
    return {};
}

} // namespace

QString replacePagePictures(const QString &bookPath, BookFormat format, const QList<QByteArray> &pictures)
{
    if (format == BookFormat::Epub)
        return QStringLiteral("an EPUB book is written with its pictures");
    QFile file(bookPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open the book: %1").arg(file.errorString());
    if (file.size() > LargestBook)
        return QStringLiteral("the book is larger than any this program writes (%1 bytes)").arg(file.size());
    const QByteArray book = file.readAll();
    file.close();
    try {
        return replaceIn(book, bookPath, format, pictures);
    } catch (const BookFault &fault) {
        return fault.reason();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("the book asks for more memory than there is");
    }
}

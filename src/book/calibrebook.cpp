#include "book/calibrebook.h"

#include "book/bookfault.h"
#include "book/imageprobe.h"
#include "book/mobiheader.h"
#include "book/mobireader.h"
#include "book/mobitext.h"
#include "book/palmdatabase.h"
#include "book/readbook.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

#include <new>

namespace {

// The pictures described from their bytes; empty when each is one the book
// can show, otherwise why not.
QString probePictures(const QList<QByteArray> &pictures, BookFormat format, QList<BookImage> *probed)
{
    for (qsizetype index = 0; index < pictures.size(); ++index) {
        const int page = int(index) + 1;
        const std::optional<BookImage> picture = probeImage(pictures[index], QStringLiteral("page %1").arg(page));
        if (!picture)
            return QStringLiteral("the picture of page %1 is no image").arg(page);
        if (format == BookFormat::Mobi && picture->format == "png")
            return QStringLiteral("the picture of page %1 is a PNG, which a MOBI book cannot show").arg(page);
        probed->append(*picture);
    }
    return {};
}

// Which record gets which picture, from one part's pages; empty when all
// pages match, otherwise why not.
QString assignPictures(const BookContents &part, const QList<QByteArray> &pictures, const QList<BookImage> &probed,
    QHash<qint64, QByteArray> *replaced)
{
    if (part.pages.size() != pictures.size())
        return QStringLiteral("the book shows %1 pictures for %2 pages").arg(part.pages.size()).arg(pictures.size());
    for (qsizetype index = 0; index < pictures.size(); ++index) {
        const BookImage &shown = part.pages[index];
        const int page = int(index) + 1;
        if (probed[index].size != shown.size)
            return QStringLiteral("page %1 is %2x%3 pixels in the book, %4x%5 as encoded")
                .arg(page)
                .arg(shown.size.width())
                .arg(shown.size.height())
                .arg(probed[index].size.width())
                .arg(probed[index].size.height());
        if (part.cover && part.cover->record == shown.record)
            return QStringLiteral("page %1 is shown from the cover's record").arg(page);
        const auto earlier = replaced->constFind(shown.record);
        if (earlier != replaced->cend() && *earlier != pictures[index])
            return QStringLiteral("record %1 is shown as two different pages").arg(shown.record);
        replaced->insert(shown.record, pictures[index]);
    }
    return {};
}

// KF8 text names each picture's type beside its number
// ("kindle:embed:000G?mime=image/jpeg"), so a page that is now a PNG or GIF
// is named so. That type is a byte shorter, and the text keeps its length
// (the part's indexes count its bytes): a space after the closing quote
// takes the byte.
void retypeKf8Pictures(
    QByteArrayView book, qint64 kf8Start, const QHash<qint64, QByteArray> &typeOf, QHash<qint64, QByteArray> *replaced)
{
    static const QByteArray Scheme = "kindle:embed:";
    static const QByteArray Jpeg = "?mime=image/jpeg\"";
    const PalmDatabase database(book);
    const MobiHeader header = readMobiHeader(database.record(kf8Start));
    QByteArray text = readMobiText(database, kf8Start, header);
    bool changed = false;
    for (qsizetype at = text.indexOf(Scheme); at >= 0; at = text.indexOf(Scheme, at + 1)) {
        const qsizetype digits = at + Scheme.size();
        const qsizetype query = text.indexOf('?', digits);
        if (query < 0 || query - digits > 10)
            continue;
        bool isNumber = false;
        const auto type = typeOf.constFind(text.mid(digits, query - digits).toLongLong(&isNumber, 32));
        if (!isNumber || type == typeOf.cend() || !QByteArrayView(text).sliced(query).startsWith(Jpeg))
            continue;
        text.replace(query, Jpeg.size(), "?mime=image/" + *type + "\" ");
        changed = true;
    }
    if (changed)
        replaced->insert(rewriteMobiText(database, kf8Start, header, text));
}

// Which records get which bytes; empty when every page matched, otherwise
// why not.
QString planReplacement(QByteArrayView book, BookFormat format, qint64 kf8Start, const QList<QByteArray> &pictures,
    QHash<qint64, QByteArray> *replaced)
{
    QList<BookImage> probed;
    if (const QString problem = probePictures(pictures, format, &probed); !problem.isEmpty())
        return problem;
    // The KF8 part, when there is one, is read last.
    QList<BookContents> parts { readMobiBook(book, format) };
    if (format == BookFormat::Mobi && kf8Start > 0)
        parts.append(readMobiBook(book, BookFormat::Azw3));
    for (const BookContents &part : parts) {
        if (const QString problem = assignPictures(part, pictures, probed, replaced); !problem.isEmpty())
            return problem;
    }
    if (kf8Start >= 0) {
        QHash<qint64, QByteArray> typeOf;
        for (qsizetype index = 0; index < probed.size(); ++index) {
            if (probed[index].format != "jpeg")
                typeOf.insert(parts.last().pages[index].resource, probed[index].format);
        }
        retypeKf8Pictures(book, kf8Start, typeOf, replaced);
    }
    return {};
}

// Every header without calibre's entries of the types; empty when done,
// otherwise what stays in the book.
QString planExthRemoval(const PalmDatabase &database, qint64 kf8Start, const CalibreBookChanges &changes,
    QHash<qint64, QByteArray> *replaced)
{
    struct MadeUp {
        bool remove;
        quint32 type;
        QString left; // what the book keeps when its headers cannot be edited
    };
    const MadeUp madeUp[] = {
        { changes.removeDate, Exth::PublicationDate,
            QStringLiteral("the conversion date stays in the book as its publication date") },
        { changes.removeAuthor, Exth::Author, QStringLiteral("calibre's author \"Unknown\" stays in the book") },
        { changes.removeLanguage, Exth::Language, QStringLiteral("calibre's language stays in the book") },
    };
    QList<quint32> types;
    QStringList left;
    for (const MadeUp &item : madeUp) {
        if (item.remove) {
            types.append(item.type);
            left.append(item.left);
        }
    }
    if (types.isEmpty())
        return {};
    QList<qint64> headers { 0 };
    if (kf8Start > 0)
        headers.append(kf8Start);
    QHash<qint64, QByteArray> edited;
    try {
        if (database.typeCreator() != "BOOKMOBI")
            throw BookFault(QStringLiteral("not a MOBI book"));
        for (const qint64 index : headers) {
            const QByteArrayView record = database.record(index);
            if (QByteArray without = withoutExthEntries(record, types); without != record)
                edited.insert(index, without);
        }
    } catch (const BookFault &) {
        return left.join(QStringLiteral("; "));
    }
    replaced->insert(edited);
    return {};
}

} // namespace

QString finishCalibreBook(const QString &bookPath, BookFormat format, const CalibreBookChanges &changes)
{
    if (format == BookFormat::Epub)
        return QStringLiteral("an EPUB book is written with its pictures");
    QFile source(bookPath);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open the book: %1").arg(source.errorString());
    if (source.size() > LargestBook)
        return QStringLiteral("the book is larger than any this program writes (%1 bytes)").arg(source.size());
    // A book of page pictures runs to hundreds of megabytes: it is read
    // through a mapping and written record by record, never copied whole.
    const uchar *mapped = source.size() > 0 ? source.map(0, source.size()) : nullptr;
    if (!mapped)
        return QStringLiteral("cannot read the book: %1").arg(source.errorString());
    const QByteArrayView book(reinterpret_cast<const char *>(mapped), source.size());
    QSaveFile target(bookPath);
    QStringList problems;
    try {
        const PalmDatabase database(book);
        const qint64 kf8Start = kf8PartStart(book);
        QHash<qint64, QByteArray> replaced;
        if (!changes.pictures.isEmpty()) {
            // A book whose pictures cannot be put in still loses what
            // calibre made up.
            QHash<qint64, QByteArray> pictures;
            QString problem;
            try {
                problem = planReplacement(book, format, kf8Start, changes.pictures, &pictures);
            } catch (const BookFault &fault) {
                problem = fault.reason();
            }
            if (problem.isEmpty())
                replaced = pictures;
            else
                problems.append(problem);
        }
        if (const QString problem = planExthRemoval(database, kf8Start, changes, &replaced); !problem.isEmpty())
            problems.append(problem);
        if (replaced.isEmpty())
            return problems.join(QStringLiteral("; "));
        if (!target.open(QIODevice::WriteOnly) || !database.writeWithRecords(target, replaced))
            return QStringLiteral("cannot write the book: %1").arg(target.errorString());
    } catch (const BookFault &fault) {
        return fault.reason();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("the book asks for more memory than there is");
    }
    // The book's old file is let go before the new one takes its name,
    // which Windows requires.
    source.unmap(const_cast<uchar *>(mapped));
    source.close();
    if (!target.commit())
        return QStringLiteral("cannot write the book: %1").arg(target.errorString());
    return problems.join(QStringLiteral("; "));
}

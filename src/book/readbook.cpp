/*
 * Opens the file, turns away one that cannot be opened, is larger than LargestBook or reads as
 * empty, and hands the whole bytes to the EPUB or MOBI reader by format. A BookFault or bad_alloc
 * from either reader becomes a book whose problem says why.
 */
#include "book/readbook.h"

#include "book/bookfault.h"
#include "book/epubreader.h"
#include "book/mobireader.h"

#include <QFile>

#include <new>

namespace {

BookContents unreadable(const QString &problem)
{
    BookContents book;
    book.problem = problem;
    return book;
}

} // namespace

BookContents readBook(const QString &path, BookFormat format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(QStringLiteral("cannot open the file: %1").arg(file.errorString()));
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > LargestBook)
        return unreadable(
            QStringLiteral("the file is larger than any book this program writes (%1 bytes)").arg(file.size()));
    const QByteArray data = file.readAll();
    // An empty result is either a zero-length file or a failed read; file.error() tells which.
    if (data.isEmpty())
        return unreadable(file.error() == QFileDevice::NoError
                ? QStringLiteral("the file is empty")
                : QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    try {
        // Every format but Epub goes to readMobiBook, which is given the format too.
        return format == BookFormat::Epub ? readEpubBook(data) : readMobiBook(data, format);
    } catch (const BookFault &fault) {
        return unreadable(fault.reason());
    } catch (const std::bad_alloc &) {
        return unreadable(QStringLiteral("the file asks for more memory than there is"));
    }
}

/*
 * Reads the book back with readBook and fails with the reader's problem, or with the page count
 * found against the count expected.
 */
#include "convert/bookcheck.h"

#include "book/readbook.h"

Result<> checkBookPages(const QString &bookPath, BookFormat format, int expectedPages)
{
    const BookContents book = readBook(bookPath, format);
    if (!book.readable)
        return Failure { QStringLiteral("the book that was made cannot be read: ") + book.problem };
    // More pages fail as well as fewer.
    if (book.pages.size() != expectedPages)
        return Failure {
            QStringLiteral("the book lost pages (it has %1 of %2)").arg(book.pages.size()).arg(expectedPages)
        };
    return {};
}

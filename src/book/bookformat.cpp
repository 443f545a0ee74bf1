/*
 * Maps each book format to its file extension and back, and tells which formats carry page text.
 */
#include "book/bookformat.h"

namespace {

constexpr BookFormat AllFormats[] = { BookFormat::Mobi, BookFormat::Azw3, BookFormat::Epub };

} // namespace

QString fileExtension(BookFormat format)
{
    switch (format) {
    case BookFormat::Mobi:
        return QStringLiteral("mobi");
    case BookFormat::Azw3:
        return QStringLiteral("azw3");
    case BookFormat::Epub:
        return QStringLiteral("epub");
    }
    // Reached only for a value outside the enum.
    return {};
}

bool carriesText(BookFormat format)
{
    return format != BookFormat::Mobi;
}

std::optional<BookFormat> parseBookFormat(QStringView text)
{
    QStringView name = text.trimmed();
    // ".EPUB" becomes "EPUB", which then matches "epub" because the comparison ignores case.
    if (name.startsWith(u'.'))
        name = name.mid(1);
    for (const BookFormat format : AllFormats) {
        if (name.compare(fileExtension(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

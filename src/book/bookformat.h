#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The e-book formats the program makes. MOBI is what the program has always
// made; AZW3 (KF8 alone) and EPUB are the alternatives. calibre writes MOBI
// and AZW3 from the PDF; DjVuConvert writes the EPUB itself.
enum class BookFormat { Mobi, Azw3, Epub };

// The file name extension without its dot, lower case: "mobi", "azw3", "epub".
QString fileExtension(BookFormat format);

// Whether the book carries each page's text (the DjVu text layer or the
// recognised words) over its picture, so that a reader can search it: the
// EPUB does; the MOBI and AZW3 that calibre makes from the PDF hold pictures alone.
bool carriesText(BookFormat format);

// The format a user or a command line names, in any letter case, with or
// without a leading dot (".EPUB" too). Nothing for anything else.
std::optional<BookFormat> parseBookFormat(QStringView text);

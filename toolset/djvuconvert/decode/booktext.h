#pragma once

#include <string>

// The texts a book shows about itself (title, author, outline titles) as
// every format can carry them. They end up in XML (the EPUB's package and
// contents), in the line-based info file, in the PDF and on calibre's command
// line, so they are cleaned once, where they enter: from the document, from
// /title= or from the source's file name.

// The text as UTF-8 that XML 1.0 can hold: TAB, CR and LF become spaces (the
// info file has one record a line, fields split by TAB), the other control
// characters below U+0020, U+FFFE, U+FFFF and surrogates are left out, and a
// byte that is no part of well-formed UTF-8 becomes U+FFFD. DjVu stores
// UTF-8, but nothing checks it. Null reads as empty.
std::string bookText(const char *raw);
std::string bookText(const std::string &raw);

// True when the text shows nothing: empty, or white space alone (Unicode's,
// so a no-break space counts), which readers show as an empty title.
bool isBlankText(const std::string &text);

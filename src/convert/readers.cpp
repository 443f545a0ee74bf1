/*
 * Keeps one table of e-readers and looks readers up in it by id. eReaders() builds the table on
 * its first call and returns that same list on every later call. readerById walks the list in
 * order and returns a copy of the entry whose id matches. description() turns one entry into a
 * single line of text.
 */
#include "convert/readers.h"

namespace {

// Turns Latin-1 literals into an entry in EReader's field order; width and height become the
// screen size in pixels.
EReader reader(const char *id, const char *maker, const char *model, const char *inches, int width, int height, int ppi)
{
    return { QString::fromLatin1(id), QString::fromLatin1(maker), QString::fromLatin1(model),
        QString::fromLatin1(inches), QSize(width, height), ppi };
}

} // namespace

QString EReader::description() const
{
    // The two-argument arg fills %1 and %2 in one pass, so the model and inches texts are never
    // scanned again. For paperwhite-5 this gives "Kindle Paperwhite 5 (2021), 6.8-inch screen, 300
    // ppi (1236 × 1648)".
    return QStringLiteral("%1, %2-inch screen, %3 ppi (%4 × %5)")
        .arg(model, inches)
        .arg(ppi)
        .arg(screen.width())
        .arg(screen.height());
}

// The function-local static is built once, on the first call, so the returned reference stays
// valid until the program ends.
const QList<EReader> &eReaders()
{
    // The makers' own figures. A model sold for years under one name keeps
    // its year where a later one changed the screen.
    static const QList<EReader> readers {
        reader("kindle-2019", "Amazon", "Kindle (2019)", "6", 600, 800, 167),
        reader("kindle", "Amazon", "Kindle (2022, 2024)", "6", 1072, 1448, 300),
        reader("paperwhite-4", "Amazon", "Kindle Paperwhite 4 (2018)", "6", 1072, 1448, 300),
        reader("paperwhite-5", "Amazon", "Kindle Paperwhite 5 (2021)", "6.8", 1236, 1648, 300),
        reader("paperwhite-6", "Amazon", "Kindle Paperwhite 6 (2024)", "7", 1264, 1680, 300),
        reader("oasis", "Amazon", "Kindle Oasis (2017, 2019)", "7", 1264, 1680, 300),
        reader("colorsoft", "Amazon", "Kindle Colorsoft (2024)", "7", 1264, 1680, 300),
        reader("scribe", "Amazon", "Kindle Scribe (2022, 2024)", "10.2", 1860, 2480, 300),
        reader("clara-hd", "Kobo", "Kobo Clara HD", "6", 1072, 1448, 300),
        reader("clara-2e", "Kobo", "Kobo Clara 2E", "6", 1072, 1448, 300),
        reader("clara-bw", "Kobo", "Kobo Clara BW", "6", 1072, 1448, 300),
        reader("clara-colour", "Kobo", "Kobo Clara Colour", "6", 1072, 1448, 300),
        reader("libra-2", "Kobo", "Kobo Libra 2", "7", 1264, 1680, 300),
        reader("libra-colour", "Kobo", "Kobo Libra Colour", "7", 1264, 1680, 300),
        reader("sage", "Kobo", "Kobo Sage", "8", 1440, 1920, 300),
        reader("elipsa-2e", "Kobo", "Kobo Elipsa 2E", "10.3", 1404, 1872, 227),
        reader("pocketbook-verse", "PocketBook", "PocketBook Verse", "6", 758, 1024, 212),
        reader("pocketbook-verse-pro", "PocketBook", "PocketBook Verse Pro", "6", 1072, 1448, 300),
        reader("pocketbook-era", "PocketBook", "PocketBook Era", "7", 1264, 1680, 300),
        reader("pocketbook-inkpad-4", "PocketBook", "PocketBook InkPad 4", "7.8", 1404, 1872, 300),
        reader("boox-palma", "Onyx", "Boox Palma", "6.13", 824, 1648, 300),
        reader("boox-page", "Onyx", "Boox Page", "7", 1264, 1680, 300),
        reader("boox-note-air-3", "Onyx", "Boox Note Air 3", "10.3", 1404, 1872, 227),
        reader("boox-go-10", "Onyx", "Boox Go 10.3", "10.3", 1860, 2480, 300),
        reader("remarkable-2", "reMarkable", "reMarkable 2", "10.3", 1404, 1872, 226),
        reader("remarkable-pro", "reMarkable", "reMarkable Paper Pro", "11.8", 1620, 2160, 229),
    };
    return readers;
}

std::optional<EReader> readerById(QStringView id)
{
    // Surrounding spaces are ignored, so " Scribe " finds "scribe". A blank text matches nothing,
    // because every id in the table has letters.
    const QStringView wanted = id.trimmed();
    for (const EReader &reader : eReaders()) {
        // The whole id must match, ignoring letter case, so "kindle" never finds "kindle-2019".
        // Table order decides the match.
        if (wanted.compare(reader.id, Qt::CaseInsensitive) == 0)
            return reader;
    }
    return std::nullopt;
}

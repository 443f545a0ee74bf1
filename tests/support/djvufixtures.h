#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>

// DjVu documents built at test time from pictures drawn here, through
// DjVuLibre's own encoders (cjb2 for bitonal pages, c44 for colour pages,
// djvm to bundle them). Every page carries its page number as a row of marks,
// so a page out of order or repeated differs from its neighbours.
namespace DjVuFixtures {

// Blank: a page of nothing but its size (no image layer), as scanned
// books hold for their empty pages.
enum class PageKind { Bitonal, Colour, Blank };

struct FixturePage {
    PageKind kind = PageKind::Bitonal;
    int width = 600;
    int height = 800;
    int dpi = 300;
};

// Each builder writes <dir>/<name>.djvu (a bundled document, also for one
// page) and returns its path, or an empty string when a DjVuLibre tool is
// missing or fails (the reason goes to the test log).
QString makeMultiPageDjVu(const QString &dir, const QList<FixturePage> &pages, const QString &name = "mixed");
QString makeBitonalDjVu(const QString &dir, int pages, const QString &name = "bitonal");
QString makeColourDjVu(const QString &dir, int pages, const QString &name = "colour");

// A bitonal document whose pages brokenPages (1-based) have their picture
// data overwritten: the document opens, those pages cannot be decoded.
QString makeDjVuWithBrokenPages(
    const QString &dir, int pages, const QList<int> &brokenPages, const QString &name = "brokenpages");

// How a document is stored: one bundled file, or an index file beside one
// file for each page and each shared part.
enum class Bundling { Bundled, Indirect };

// A bitonal document of the given pages made indirect the way djvmcvt
// does it: <dir>/<name>/index.djvu beside one file for each page. Returns
// the index's path, or an empty string.
QString makeIndirectDjVu(const QString &dir, int pages, const QString &name = "indirect");

// Gives the component files of an indirect document's index the names given,
// in the index's order, as its own bytes whatever they hold (a folder part,
// a line break): the directory is decompressed and compressed again with
// DjVuLibre's bzz. Only the index changes; the files beside it keep their
// names. False when bzz fails or the index is not an indirect one.
bool renameIndirectFiles(const QString &indexPath, const QList<QByteArray> &names);

// A bitonal document encoded by minidjvu, whose pages share shape
// dictionaries (pagesPerDictionary pages each), as scanned books often are.
// Bundled: <dir>/<name>.djvu; indirect: <dir>/<name>/index.djvu with its
// component files. Returns the path to open, or an empty string.
QString makeSharedDictionaryDjVu(const QString &dir, int pages, int pagesPerDictionary, Bundling bundling,
    const QString &name = "shared", int width = 400, int height = 500);

// Gives a bundled document, through djvused, an outline (djvused's
// "(bookmarks ...)" text, empty for none), document metadata (keys and
// values, in the shared annotations) and page titles (by page number, from
// 1). False when djvused fails.
bool describeDjVu(const QString &djvuPath, const QString &outline, const QList<QPair<QString, QString>> &metadata,
    const QMap<int, QString> &pageTitles = {});

// One word of a page's text layer, its box in page pixels from the top left.
struct FixtureWord {
    QString text;
    QRect box;
};

// The text layer of one page: lines of words in reading order.
struct FixtureText {
    int page = 1; // from 1
    QSize pageSize; // the page's size in pixels, for DjVu's bottom-up rows
    QList<QList<FixtureWord>> lines;
};

// Gives pages of a bundled document a hidden text layer through djvused
// (page, line and word zones, each line's box spanning its words). False
// when djvused fails.
bool addTextLayer(const QString &djvuPath, const QList<FixtureText> &pages);

// Pages of one kind and one size, for building page lists quickly.
QList<FixturePage> pagesOf(PageKind kind, int count, int width = 600, int height = 800, int dpi = 300);

// True when cjb2, c44, djvm, djvumake and ddjvu can be started; tests skip otherwise.
bool djvuToolsAvailable();
// True when minidjvu can be started.
bool minidjvuAvailable();

// DjVuLibre's own rendering of one page (1-based) stretched to exactly the
// given size, for comparing other renderings against: 8-bit grey rows
// (width * height bytes) or RGB rows (3 bytes a pixel). Empty on failure.
QByteArray renderGreyWithDdjvu(const QString &djvuPath, int page, int width, int height);
QByteArray renderRgbWithDdjvu(const QString &djvuPath, int page, int width, int height);

} // namespace DjVuFixtures

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Small MOBI 6, KF8 and EPUB books written at test time, laid out the way
// calibre lays out its own, for reading back without calibre. Only what a
// reader of pages, metadata and contents looks at is written: pictures are
// image headers followed by a tag, not pixels.
namespace BookFixtures {

// Picture bytes: the format's signature and header with the size, then the
// tag, so that pictures of one size still differ.
QByteArray pngPicture(int width, int height, const QByteArray &tag = {});
QByteArray jpegPicture(int width, int height, const QByteArray &tag = {});
QByteArray gifPicture(int width, int height, const QByteArray &tag = {});
QByteArray bmpPicture(int width, int height, const QByteArray &tag = {});

struct TocItem {
    QString title;
    int level = 0;
    int page = 0; // index into SampleBook::shown: the entry points just before that picture
};

// Ways to spoil a MOBI or KF8 book where the damage sits inside an index
// entry (variable-width numbers), out of reach of patching bytes.
enum class Damage {
    None,
    TocParentLoop, // the first two entries are each other's parent
    SkeletonClaimsMoreFragments, // KF8: the last skeleton counts one fragment too many
    FragmentOutsideSkeleton, // KF8: the first fragment's insert position lies past its skeleton
    SkeletonsOverlap, // KF8: every skeleton is the first one again
};

struct SampleBook {
    QString title = QStringLiteral("Sample Book");
    QStringList authors;
    QList<QByteArray> pictures; // kept in this order (records, or files of the EPUB)
    // Pictures the text shows, in reading order, by index into pictures; an
    // index past the end names a record that is not a picture.
    QList<int> shown;
    int cover = -1; // picture named as the cover (EXTH 201, OPF cover)
    int thumbnail = -1; // MOBI and KF8: picture named as the thumbnail (EXTH 202)
    QList<TocItem> toc;
    Damage damage = Damage::None;
};

// A Palm database of type BOOKMOBI (or the one given) holding the records.
QByteArray palmDatabase(const QList<QByteArray> &records, const QByteArray &typeCreator = "BOOKMOBI");
// The records of the book, to be put together with palmDatabase() after a
// test has spoilt one.
QList<QByteArray> mobi6Records(const SampleBook &book);
QList<QByteArray> kf8Records(const SampleBook &book);

// Record layout of a book written by the functions above: where the test
// finds the parts it damages.
struct MobiLayout {
    int textRecords = 0; // records 1 to textRecords hold the text
    int ncxRecord = -1; // the NCX index's header record; data and strings follow
    int firstPicture = 0;
    int flowTableRecord = -1; // KF8
};
MobiLayout mobiLayout(const SampleBook &book, bool kf8);

// The files of an EPUB 2 or 3 (mimetype first), to be written with
// writeEpub() after a test has changed them. Text files sit in OEBPS/text/,
// pictures in OEBPS/images/ under names with a space ("page 1.png").
QList<QPair<QString, QByteArray>> epubFiles(const SampleBook &book, int version = 2);
bool writeEpub(const QString &path, const QList<QPair<QString, QByteArray>> &files);

// Number encodings of the MOBI format, for patching records.
QByteArray bigEndian(quint32 value, int width);
void patchBigEndian(QByteArray &data, qsizetype at, quint32 value, int width);

} // namespace BookFixtures

/*
 * Adapts the converter's pages, metadata and outline to EpubWriter's types. Every call into the
 * writer goes through reporting(), so a BookFault comes out as ConvertError carrying its reason.
 * The writer is created in the constructor, given pages in order with addPage(), and finished with
 * commit().
 */
#include "write/epubbookwriter.h"

#include "common/converterror.h"

#include "book/bookfault.h"
#include "book/epubwriter.h"

#include <utility>

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

BookPage::Format formatOf(EncodedPage::Format format)
{
    switch (format) {
    case EncodedPage::Format::Png:
        return BookPage::Format::Png;
    case EncodedPage::Format::Gif:
        return BookPage::Format::Gif;
    case EncodedPage::Format::Jpeg:
        // Jpeg leaves the switch and reaches the return below, which also answers for any value
        // the switch does not name.
        break;
    }
    return BookPage::Format::Jpeg;
}

// The writer's failure as the converter reports any other.
template <typename Step> void reporting(Step &&step)
{
    try {
        std::forward<Step>(step)();
    } catch (const BookFault &fault) {
        throw ConvertError(fault.reason().toStdString());
    }
}

} // namespace

EpubBookWriter::EpubBookWriter(const std::filesystem::path &target)
{
    reporting([&] { m_writer = std::make_unique<EpubWriter>(target); });
}

EpubBookWriter::~EpubBookWriter() = default;

void EpubBookWriter::addPage(const EncodedPage &page)
{
    BookPage bookPage;
    bookPage.format = formatOf(page.format);
    // The writer has the picture stored before it returns: no copy needed.
    bookPage.picture
        = QByteArray::fromRawData(reinterpret_cast<const char *>(page.bytes.data()), qsizetype(page.bytes.size()));
    bookPage.size = QSize(page.width, page.height);
    bookPage.words.reserve(qsizetype(page.words.size()));
    // The text takes the rows of the word's line, across the word's width.
    for (const PageWord &word : page.words)
        bookPage.words.append({ fromUtf8(word.text), QRect(word.x, word.lineY, word.width, word.lineHeight) });
    reporting([&] { m_writer->addPage(bookPage); });
}

void EpubBookWriter::commit(const EpubDescription &description)
{
    const BookMetadata metadata { fromUtf8(description.title), fromUtf8(description.author),
        fromUtf8(description.language), fromUtf8(description.date) };
    QList<TocEntry> outline;
    for (const BookOutline::Entry &entry : description.outline)
        outline.append({ fromUtf8(entry.title), entry.level - 1, entry.page - 1 });
    reporting([&] { m_writer->commit(metadata, outline); });
}

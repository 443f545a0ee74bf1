/*
 * Turns each encoded page into a fixed-layout page for Kf8Writer, its picture bytes with its words
 * as rectangles over it, then at commit() builds the whole book in memory and writes it out. Calls
 * into the writer turn a BookFault into ConvertError. The cover is taken only while the writer
 * holds no page yet. The bytes go to a temporary file named after the target and the process id,
 * and are then renamed over the target.
 */
#include "write/azw3bookwriter.h"

#include "book/bookfault.h"
#include "common/converterror.h"
#include "write/removeonsignal.h"

#include <fstream>
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QByteArray bytesOf(const std::vector<unsigned char> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

Azw3BookWriter::Azw3BookWriter(const std::filesystem::path &target)
    : m_target(target)
{
}

void Azw3BookWriter::addPage(const EncodedPage &page)
{
    FixedLayoutPage view;
    view.width = page.width;
    view.height = page.height;
    view.picture = bytesOf(page.bytes);
    // Each word's box spans the word's own width but the whole height of its line, from lineY down
    // lineHeight rows.
    for (const PageWord &word : page.words)
        view.words.append({ fromUtf8(word.text), QRect(word.x, word.lineY, word.width, word.lineHeight) });
    // Kindles show a JPEG cover in their library; a page of another kind
    // comes with one.
    if (m_writer.pageCount() == 0 && page.format != EncodedPage::Format::Jpeg)
        m_cover = bytesOf(page.jpegFile());
    try {
        m_writer.addPage(view);
    } catch (const BookFault &fault) {
        throw ConvertError(fault.what());
    }
}

void Azw3BookWriter::commit(const Azw3Description &description)
{
    FixedLayoutMetadata metadata;
    metadata.title = fromUtf8(description.title);
    metadata.author = fromUtf8(description.author);
    metadata.language = fromUtf8(description.language);
    metadata.date = fromUtf8(description.date);
    metadata.rightToLeft = description.rightToLeft;
    metadata.cover = m_cover;
    for (const BookOutline::Entry &entry : description.outline)
        metadata.outline.append({ fromUtf8(entry.title), entry.level - 1, entry.page - 1 });
    QByteArray book;
    try {
        book = m_writer.book(metadata);
    } catch (const BookFault &fault) {
        throw ConvertError(fault.what());
    }

    std::filesystem::path temporary = m_target;
    temporary += ".part" + std::to_string(getpid());
    removeOnSignal(temporary);
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(book.constData(), std::streamsize(book.size()));
    file.close();
    std::error_code error;
    // A failed write is handled like a failed rename, so the partial file is removed and one error
    // is thrown either way.
    if (!file)
        error = std::make_error_code(std::errc::io_error);
    else
        std::filesystem::rename(temporary, m_target, error);
    removeOnSignal({});
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw ConvertError("cannot write the book " + m_target.string());
    }
}

#include "input/indirectdocuments.h"

#include "platform/paths.h"

#include <QFile>

#include <libdjvu/ddjvuapi.h>

#include <memory>

namespace {

// An indirect document's index starts "AT&T", "FORM", its length, "DJVM",
// then its directory "DIRM" whose first byte has the high bit clear (set in
// a bundled document). Read first, so that only real indexes are decoded.
bool looksLikeIndex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(25);
    return head.size() == 25 && head.startsWith("AT&TFORM") && head.mid(12, 8) == "DJVMDIRM"
        && !(uchar(head.at(24)) & 0x80);
}

struct ContextRelease {
    void operator()(ddjvu_context_t *context) const { ddjvu_context_release(context); }
};
struct DocumentRelease {
    void operator()(ddjvu_document_t *document) const { ddjvu_document_release(document); }
};

// DjVuLibre reports its progress as messages; they are of no interest here,
// only that the work they tell of is done.
void waitForMessage(ddjvu_context_t *context)
{
    ddjvu_message_wait(context);
    while (ddjvu_message_peek(context))
        ddjvu_message_pop(context);
}

} // namespace

QString partKey(const QString &name)
{
    return nativePathStyle() == PathStyle::Windows ? name.toCaseFolded() : name;
}

QStringList indirectDocumentParts(const QString &indexPath)
{
    if (!looksLikeIndex(indexPath))
        return {};
    const std::unique_ptr<ddjvu_context_t, ContextRelease> context(ddjvu_context_create("Quarvel"));
    if (!context)
        return {};
    // The directory is all that is read: no page is decoded, and the part
    // files are not opened.
    const std::unique_ptr<ddjvu_document_t, DocumentRelease> document(
        ddjvu_document_create_by_filename_utf8(context.get(), indexPath.toUtf8().constData(), 0));
    if (!document)
        return {};
    while (!ddjvu_document_decoding_done(document.get()))
        waitForMessage(context.get());
    if (ddjvu_document_decoding_error(document.get())
        || ddjvu_document_get_type(document.get()) != DDJVU_DOCTYPE_INDIRECT)
        return {};
    QStringList parts;
    const int files = ddjvu_document_get_filenum(document.get());
    for (int file = 0; file < files; ++file) {
        ddjvu_fileinfo_t info {};
        ddjvu_status_t status = DDJVU_JOB_NOTSTARTED;
        while ((status = ddjvu_document_get_fileinfo(document.get(), file, &info)) < DDJVU_JOB_OK)
            waitForMessage(context.get());
        if (status != DDJVU_JOB_OK)
            continue;
        // DjVuLibre opens a part by its id; its name is what it is saved
        // as, the same file in every index seen.
        for (const char *name : { info.id, info.name }) {
            const QString text = name ? QString::fromUtf8(name) : QString();
            if (!text.isEmpty() && !parts.contains(text))
                parts << text;
        }
    }
    return parts;
}

QSet<QString> partsOfIndirectDocuments(const QString &folder, const QStringList &names)
{
    QSet<QString> parts;
    // An index and at least one part: a folder of one file leaves nothing out.
    if (names.size() < 2)
        return parts;
    for (const QString &name : names) {
        if (parts.contains(partKey(name)))
            continue; // a part is no index
        for (const QString &part : indirectDocumentParts(folder + pathSeparator() + name))
            parts.insert(partKey(part));
    }
    return parts;
}

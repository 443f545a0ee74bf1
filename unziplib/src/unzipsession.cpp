/*
 * Carries out one unzip call: it opens the archive, picks the entries, opens the target folder
 * when files are written, then lists, tests or extracts each chosen entry in archive order. Every
 * failure goes through fail, which marks the whole call failed but lets the remaining entries go
 * on. Extraction writes through a pending file in a folder reached via the target folder, converts
 * line ends of text when asked, and keeps stored permissions and times. It asks or warns before
 * replacing existing files, and sends names whose folded forms match to the spelling written
 * first.
 */
#include "unzipsession.h"

#include "entryreader.h"
#include "entryselection.h"
#include "lineends.h"
#include "pendingfile.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <optional>

namespace {

constexpr zip_uint32_t UnixFileTypeMask = 0170000;
constexpr zip_uint32_t UnixSymbolicLink = 0120000;
constexpr zip_uint32_t DosReadOnly = 0x01;

bool isSet(int32_t field)
{
    return field != 0;
}

// Sizes above INT32_MAX are reported as INT32_MAX, so a 5 GB entry shows as 2147483647 bytes.
int32_t saturated(zip_uint64_t value)
{
    return value > static_cast<zip_uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

// The packed size as a rounded percentage of the real size: 250 packed of 1000 gives 25. An empty
// entry counts as 100, and the result is capped at 32767.
int32_t packedPercentage(const zip_stat_t &stat)
{
    if (stat.size == 0)
        return 100;
    const double ratio = std::round(100.0 * static_cast<double>(stat.comp_size) / static_cast<double>(stat.size));
    return ratio > 32767.0 ? 32767 : static_cast<int32_t>(ratio);
}

std::string methodText(zip_uint16_t method)
{
    switch (method) {
    case ZIP_CM_STORE:
        return "Stored";
    case ZIP_CM_DEFLATE:
        return "Defl:N";
    case ZIP_CM_BZIP2:
        return "BZip2";
    case ZIP_CM_LZMA:
        return "LZMA";
    case 95:
        return "Xz";
    case 93:
        return "Zstd";
    default:
        return "Unk:" + std::to_string(method);
    }
}

// Permission bits as stored by a Unix archiver: read, write and execute for
// owner, group and others come back; set-id and sticky bits never do.
struct StoredAttributes {
    std::optional<unsigned> permissions;
    bool readOnly = false;
    bool isLink = false;
};

// Unix archivers keep the file mode in the upper 16 bits of the external attributes: 0x81A40000
// gives mode 0100644 and permissions 0644. A zero mode gives no permissions, other systems yield
// only the DOS read-only bit, and a failed lookup gives the defaults.
StoredAttributes storedAttributes(zip_t *archive, zip_uint64_t index)
{
    StoredAttributes stored;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return stored;
    if (system == ZIP_OPSYS_UNIX) {
        const zip_uint32_t unixMode = attributes >> 16;
        stored.isLink = (unixMode & UnixFileTypeMask) == UnixSymbolicLink;
        if (unixMode != 0)
            stored.permissions = unixMode & 0777;
    } else {
        stored.readOnly = (attributes & DosReadOnly) != 0;
    }
    return stored;
}

struct tm localTime(std::time_t time)
{
    struct tm local { };
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    return local;
}

} // namespace

UnzipSession::UnzipSession(const VbUnzipOptions &options, const VbUnzipCallbacks *callbacks)
    : m_options(options)
    , m_reporter(callbacks, options.MessageLevel)
{
}

UnzipSession::~UnzipSession()
{
    if (m_archive)
        zip_discard(m_archive);
}

void UnzipSession::fail(const std::string &text)
{
    m_failed = true;
    m_reporter.message(Reporter::Level::Error, "error: " + text);
}

void UnzipSession::warn(const std::string &text)
{
    m_reporter.message(Reporter::Level::Warning, text);
}

void UnzipSession::progress(const std::string &text)
{
    m_reporter.message(Reporter::Level::Progress, text);
}

int32_t UnzipSession::run(const std::vector<std::string> &includes, const std::vector<std::string> &excludes)
{
    if (!openArchive())
        return VBUZIP_RESULT_FAILED;
    // Names that matched nothing are reported as errors, but the chosen entries are still handled.
    const std::vector<zip_uint64_t> indices = select(includes, excludes);
    const bool writes = !isSet(m_options.ListOnly) && !isSet(m_options.TestZip);
    std::string error;
    if (writes && !m_target.open(m_options.ExtractFolder ? m_options.ExtractFolder : "", error)) {
        fail(error);
        return VBUZIP_RESULT_FAILED;
    }
    EntryReader reader(m_archive, m_reporter);
    for (zip_uint64_t index : indices) {
        const char *name = zip_get_name(m_archive, index, 0);
        // The caller is asked before every entry and can end the loop, and the call then returns
        // failed.
        if (m_reporter.serviceStop(name ? name : "")) {
            fail("stopped by the caller");
            break;
        }
        if (isSet(m_options.ListOnly))
            listEntry(index);
        else
            processEntry(reader, index);
    }
    // One failed entry makes the whole call report failure, even when every other entry succeeded.
    return m_failed ? VBUZIP_RESULT_FAILED : VBUZIP_RESULT_OK;
}

bool UnzipSession::openArchive()
{
    const char *path = m_options.ZipFileName ? m_options.ZipFileName : "";
    int code = 0;
    m_archive = zip_open(path, ZIP_RDONLY, &code);
    if (!m_archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        fail(std::string("cannot open archive ") + path + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
    }
    return m_archive != nullptr;
}

std::vector<zip_uint64_t> UnzipSession::select(
    const std::vector<std::string> &includes, const std::vector<std::string> &excludes)
{
    EntrySelection selection = selectEntries(m_archive, includes, excludes, isSet(m_options.CaseSensitiveFileNames));
    for (const std::string &name : selection.unmatchedNames)
        fail("not in the archive: " + name);
    return selection.indices;
}

void UnzipSession::listEntry(zip_uint64_t index)
{
    zip_stat_t stat;
    if (zip_stat_index(m_archive, index, 0, &stat) != 0) {
        fail("cannot read the directory of the archive: " + std::string(zip_strerror(m_archive)));
        return;
    }
    const struct tm modified = localTime(stat.mtime);
    // Encryption is reported only when libzip marked the field as valid.
    const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    m_reporter.entry(stat.name, methodText(stat.comp_method).c_str(), saturated(stat.comp_size), saturated(stat.size),
        packedPercentage(stat), modified, stat.crc, encrypted);
}

void UnzipSession::processEntry(EntryReader &reader, zip_uint64_t index)
{
    zip_stat_t stat;
    if (zip_stat_index(m_archive, index, 0, &stat) != 0) {
        fail("cannot read the directory of the archive: " + std::string(zip_strerror(m_archive)));
        return;
    }
    // Testing returns before names are classified, so entries whose names extraction would refuse
    // are still tested.
    if (isSet(m_options.TestZip)) {
        testEntry(reader, index, stat);
        return;
    }
    const EntryName name
        = classifyEntryName(stat.name, isSet(m_options.UseFolderNames), isSet(m_options.SpaceToUnderScore));
    switch (name.kind) {
    case EntryName::Kind::Refused:
        fail("refused " + std::string(stat.name) + ": " + name.reason + " would leave the target folder");
        return;
    case EntryName::Kind::Skipped:
        return;
    case EntryName::Kind::Folder:
        makeFolder(name);
        return;
    case EntryName::Kind::File:
        extractFile(reader, index, stat, name);
        return;
    }
}

void UnzipSession::testEntry(EntryReader &reader, zip_uint64_t index, const zip_stat_t &stat)
{
    std::string error;
    ZipFile file = reader.open(index, stat, error);
    // The sink keeps nothing, so the entry is only read through and whatever the reader checks on
    // the way decides the result.
    const auto discard = [](const char *, size_t, std::string &) { return true; };
    if (!file || !reader.copy(file.get(), stat, discard, error)) {
        fail(error);
        return;
    }
    progress(std::string("    testing: ") + stat.name + "   OK");
}

void UnzipSession::makeFolder(const EntryName &name)
{
    std::string error;
    if (!m_target.folder(name.components, error)) {
        fail(error);
        return;
    }
    progress("   creating: " + name.relativePath() + "/");
}

void UnzipSession::extractFile(EntryReader &reader, zip_uint64_t index, const zip_stat_t &stat, const EntryName &name)
{
    const StoredAttributes stored = storedAttributes(m_archive, index);
    // Symbolic link entries are never written, not even as plain files.
    if (stored.isLink) {
        fail("refused " + std::string(stat.name) + ": symbolic links are not created");
        return;
    }
    // A later entry whose relative path folds to the same key as one already written reuses that
    // entry's components, so both end up at the first spelling.
    const std::string key = foldCase(name.relativePath());
    const auto earlier = m_written.find(key);
    std::vector<std::string> components = earlier == m_written.end() ? name.components : earlier->second;
    const std::string fileName = components.back();
    components.pop_back();
    const std::string shown = name.relativePath();

    std::string error;
    const FolderRef *folder = m_target.folder(components, error);
    if (!folder) {
        fail("cannot extract " + shown + ": " + error);
        return;
    }
    const ExistingFile existing = inspectExisting(*folder, fileName);
    // A folder at the name is never replaced; an existing file or link goes on to the replace
    // rules.
    if (existing.isFolder) {
        fail("cannot extract " + shown + ": a folder of that name is in the way");
        return;
    }
    if (existing.exists && !mayReplace(shown, stat, existing))
        return;

    ZipFile data = reader.open(index, stat, error);
    PendingFile file(*folder, fileName);
    // The entry data is opened before the temporary file is created, so a failure there leaves
    // nothing on disk. When either step fails, error holds the message.
    if (!data || !file.create(error)) {
        fail(error);
        return;
    }
    progress((stat.comp_method == ZIP_CM_STORE ? " extracting: " : "  inflating: ") + shown);
    LineEndConverter converter;
    bool convert = isSet(m_options.ConvertCRToCRLF);
    bool firstChunk = true;
    std::string converted;
    const auto sink = [&](const char *bytes, size_t size, std::string &sinkError) {
        // Only the first chunk decides: a zero byte there turns conversion off for the whole
        // entry, and later chunks are never checked.
        if (firstChunk && convert)
            convert = looksLikeText(bytes, size);
        firstChunk = false;
        if (!convert)
            return file.write(bytes, size, sinkError);
        converted.clear();
        converter.convert(bytes, size, converted);
        return file.write(converted.data(), converted.size(), sinkError);
    };
    bool written = reader.copy(data.get(), stat, sink, error);
    // finish releases a CR held back from the last chunk, so it must come after the copy and
    // before commit.
    if (written && convert) {
        converted.clear();
        converter.finish(converted);
        written = file.write(converted.data(), converted.size(), error);
    }
    if (!written || !file.commit(stored.permissions, stored.readOnly, stat.mtime, error)) {
        fail(error);
        return;
    }
    // The path is recorded only after a successful commit, so a failed entry does not redirect
    // later ones.
    components.push_back(fileName);
    m_written[key] = components;
}

bool UnzipSession::mayReplace(const std::string &shown, const zip_stat_t &stat, const ExistingFile &existing)
{
    // ExtractOnlyNewer is checked first and keeps the file unless the entry is strictly newer. A
    // newer entry still goes through the overwrite and prompt options and, with neither set,
    // replaces the file.
    if (isSet(m_options.ExtractOnlyNewer) && existing.modified >= stat.mtime) {
        warn("not newer, kept: " + shown);
        return false;
    }
    if (isSet(m_options.OverwriteExisting))
        return true;
    if (isSet(m_options.PromptToOverwrite))
        return askReplace(shown);
    if (isSet(m_options.ExtractOnlyNewer))
        return true;
    warn("exists, kept: " + shown);
    return false;
}

bool UnzipSession::askReplace(const std::string &shown)
{
    // All and None stick for the rest of the call once chosen. Yes replaces only this file, and No
    // or any unknown answer keeps it.
    bool replace = m_replaceMode == ReplaceMode::All;
    if (m_replaceMode == ReplaceMode::Ask) {
        switch (m_reporter.askReplace(shown)) {
        case VBUZIP_REPLACE_ALL:
            m_replaceMode = ReplaceMode::All;
            replace = true;
            break;
        case VBUZIP_REPLACE_NONE:
            m_replaceMode = ReplaceMode::None;
            break;
        case VBUZIP_REPLACE_YES:
            replace = true;
            break;
        default:
            break;
        }
    }
    if (!replace)
        warn("exists, kept: " + shown);
    return replace;
}

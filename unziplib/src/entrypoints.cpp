/*
 * Implements the two exported C entry points. Wiz_SingleEntryUnzip checks the options pointer and
 * both name lists, copies the names into strings and hands them to an UnzipSession; any exception
 * becomes a failed result. UzpVersion2 fills the fixed-size version record from the libzip and
 * zlib version strings and the library's own version.
 */
#include "vbuzip10.h"

#include "reporter.h"
#include "unzipsession.h"

#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char LibraryVersion[4] = { 1, 0, 0, 0 };
constexpr const char *ReleaseDate = "2026-12-12";

// A count of 0 needs no list: (0, null) is accepted, and (5, null) is refused.
bool validCount(int32_t count, const VbUnzipNameList *list)
{
    return count >= 0 && count <= VBUZIP_NAMELIST_MAX_NAMES && (count == 0 || list);
}

// A null slot ends the list early: the caller's count never makes the
// library read past the names it really passed.
std::vector<std::string> namesOf(int32_t count, const VbUnzipNameList *list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < count && (*list)[i]; ++i)
        names.emplace_back((*list)[i]);
    return names;
}

// Zero-fills the whole field, then copies at most size - 1 bytes, so the text is always terminated
// and padded. A longer text is cut, to 9 bytes in a 10-byte field.
void copyText(char *target, size_t size, const char *text)
{
    std::memset(target, 0, size);
    std::strncpy(target, text, size - 1);
}

} // namespace

extern "C" VBUZIP10_API int32_t Wiz_SingleEntryUnzip(int32_t includeCount, const VbUnzipNameList *includeList,
    int32_t excludeCount, const VbUnzipNameList *excludeList, const VbUnzipOptions *options,
    const VbUnzipCallbacks *callbacks)
{
    try {
        // Without options there is no MessageLevel to build a Reporter from, so this failure is
        // reported through no callback.
        if (!options)
            return VBUZIP_RESULT_FAILED;
        if (!validCount(includeCount, includeList) || !validCount(excludeCount, excludeList)) {
            Reporter(callbacks, options->MessageLevel)
                .message(Reporter::Level::Error, "error: a name list holds more than 1023 names or is missing");
            return VBUZIP_RESULT_FAILED;
        }
        UnzipSession session(*options, callbacks);
        return session.run(namesOf(includeCount, includeList), namesOf(excludeCount, excludeList));
    } catch (...) {
        // Nothing may unwind into a caller that may not be C++.
        return VBUZIP_RESULT_FAILED;
    }
}

extern "C" VBUZIP10_API int32_t UzpVersion2(VbUnzipVersion *version)
{
    // Checked before anything is written, so a short record is left exactly as the caller passed
    // it.
    if (!version || version->StructLength < static_cast<int32_t>(sizeof(VbUnzipVersion)))
        return 0;
    version->Flag = 0;
    copyText(version->ExtraInfo, sizeof version->ExtraInfo, zip_libzip_version());
    copyText(version->Date, sizeof version->Date, ReleaseDate);
    copyText(version->ZlibVersion, sizeof version->ZlibVersion, zlibVersion());
    std::memcpy(version->Unzip, LibraryVersion, 4);
    std::memset(version->ZipInfo, 0, 4);
    std::memset(version->Os2Dll, 0, 4);
    std::memcpy(version->Library, LibraryVersion, 4);
    return 1;
}

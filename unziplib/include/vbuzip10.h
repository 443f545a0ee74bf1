#pragma once

/*
 * vbuzip10: the program's unzip library.
 *
 * Two C entry points list, test or extract one ZIP archive and describe the
 * library's version. The records below keep the field order and the 32-bit
 * integer fields of the classic interface; pointer fields are native
 * pointers, so on a 64-bit platform the records grow (offsets are given for
 * both widths and checked at compile time).
 *
 * Texts cross the boundary as zero-terminated byte strings in the system's
 * narrow code page (UTF-8 on Linux).
 *
 * Every call is synchronous: the callbacks run on the caller's thread before
 * Wiz_SingleEntryUnzip returns. The library keeps no state between calls.
 */

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(VBUZIP10_BUILDING)
#define VBUZIP10_API __declspec(dllexport)
#else
#define VBUZIP10_API __declspec(dllimport)
#endif
#else
#define VBUZIP10_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Result of Wiz_SingleEntryUnzip.
 *
 * VBUZIP_RESULT_OK: every requested entry was listed, tested or extracted
 *   without error. An existing file kept on purpose (no overwrite asked,
 *   the caller's "no" to a replace question, an archive copy that is not
 *   newer under ExtractOnlyNewer) counts as done, as the caller asked.
 * VBUZIP_RESULT_FAILED: anything else: the archive could not be opened or
 *   read, an entry was refused (unsafe name, symbolic link), failed (data
 *   error, CRC mismatch, missing or wrong password, size beyond the declared
 *   size, a file that could not be written), a requested name is not in the
 *   archive, or the caller stopped the run through the service callback.
 *   Every failure is also described through the print callback.
 */
enum { VBUZIP_RESULT_FAILED = 0, VBUZIP_RESULT_OK = 1 };

/*
 * Answers of the replace callback. The callback is asked only when the
 * PromptToOverwrite field is 1, OverwriteExisting is 0 and the target file
 * exists (or an earlier entry of the same call already took that name, also
 * when the names differ only in letter case). Any other value counts as
 * VBUZIP_REPLACE_NO.
 */
enum {
    VBUZIP_REPLACE_NO = 100, /* keep the existing file */
    VBUZIP_REPLACE_YES = 102, /* replace this file */
    VBUZIP_REPLACE_ALL = 103, /* replace this one and every later one, no more questions */
    VBUZIP_REPLACE_NONE = 104 /* keep this one and every later one, no more questions */
};

/*
 * MessageLevel (4th option field):
 *   0 (or negative): a line per entry ("  inflating: a/b.txt", "    testing: ...",
 *      "   creating: a/"), warnings and errors;
 *   1: warnings (files kept, skipped entries) and errors;
 *   2 or more: errors only.
 * Errors are always reported, whatever the level.
 */
enum { VBUZIP_MESSAGES_ALL = 0, VBUZIP_MESSAGES_WARNINGS = 1, VBUZIP_MESSAGES_ERRORS = 2 };

/*
 * Options of one call. Boolean fields are 1 or 0 (any non-zero counts as 1).
 *
 * ExtractOnlyNewer: extract an entry only when no file of that name exists
 *   or the archive's copy is newer than the existing file; a newer copy
 *   replaces the file (after asking, when PromptToOverwrite is 1).
 * SpaceToUnderScore: spaces in entry names become "_" on disk.
 * PromptToOverwrite: ask through the replace callback before replacing an
 *   existing file. With none of this, OverwriteExisting and
 *   ExtractOnlyNewer, existing files are kept and a warning says so.
 * MessageLevel: see above.
 * TestZip: read and check every requested entry, write nothing.
 * ListOnly: report every requested entry through the entry callback, read
 *   no data, write nothing.
 * UseFolderNames: recreate the entries' folders under the target folder;
 *   with 0 every file lands directly in the target folder under the last
 *   component of its name (folder entries are then skipped).
 * OverwriteExisting: replace existing files without asking.
 * ConvertCRToCRLF: text entries (no zero byte in their first 256 KiB) get the
 *   platform's line ends: CR LF on Windows, LF elsewhere.
 * CaseSensitiveFileNames: 1 matches include and exclude names to entry
 *   names exactly; 0 ignores ASCII letter case when matching.
 * Reserved fields are ignored; callers pass 0.
 * ZipFileName: the archive's path. ExtractFolder: the target folder, created
 *   when missing; empty or null means the current folder.
 *
 * Offsets (32-bit / 64-bit pointers): the fifteen integer fields 0..56;
 * ZipFileName 60 / 64; ExtractFolder 64 / 72; size 68 / 80.
 */
typedef struct VbUnzipOptions {
    int32_t ExtractOnlyNewer;
    int32_t SpaceToUnderScore;
    int32_t PromptToOverwrite;
    int32_t MessageLevel;
    int32_t Reserved1;
    int32_t TestZip;
    int32_t ListOnly;
    int32_t Reserved2;
    int32_t Reserved3;
    int32_t UseFolderNames;
    int32_t OverwriteExisting;
    int32_t ConvertCRToCRLF;
    int32_t Reserved4;
    int32_t CaseSensitiveFileNames;
    int32_t Reserved5;
    const char *ZipFileName;
    const char *ExtractFolder;
} VbUnzipOptions;

/* A message line: text (not zero-terminated) and its length in bytes. The
   answer is ignored. */
typedef int32_t (*VbUnzipPrintCallback)(const char *text, int32_t length);

/* The zero-terminated name of a file that already exists; answers one of
   the VBUZIP_REPLACE_ values. */
typedef int32_t (*VbUnzipReplaceCallback)(const char *name);

/* Asks for the password of an encrypted entry. The buffer holds bufferSize
   zero bytes on entry; the caller writes at most bufferSize - 1 bytes.
   attempt counts the questions in this call from 1; entryIndex is the
   entry's 0-based position in the archive. Answers 0 when a password was
   written, 1 when there is none: the entry then fails. The library asks
   again for each later encrypted entry that the last password given does
   not open. */
typedef int32_t (*VbUnzipPasswordCallback)(char *buffer, int32_t bufferSize, int32_t attempt, int32_t entryIndex);

/*
 * One archive entry, in list-only mode, once per requested entry:
 *   packedSize: compressed size, saturated at INT32_MAX;
 *   size: uncompressed size, saturated at INT32_MAX;
 *   ratio: compressed size as a percentage of the uncompressed size,
 *          rounded, at most 32767; 100 for an empty entry;
 *   month (1-12), day, year (four digits), hour, minute: the entry's
 *          modification time in local time;
 *   reserved: 0;
 *   path: the entry's name as stored, "/" between folders;
 *   method: "Stored", "Defl:N", "BZip2", "LZMA", "Xz", "Zstd" or "Unk:" and
 *          the method number;
 *   crc: the stored CRC-32;
 *   flags: bit 0x40 set when the entry is encrypted.
 */
typedef void (*VbUnzipEntryCallback)(int32_t packedSize, int32_t size, int32_t ratio, int32_t month, int32_t day,
    int32_t year, int32_t hour, int32_t minute, char reserved, const char *path, const char *method, uint32_t crc,
    char flags);

/* Called before each requested entry with its zero-terminated name and the
   name's length in bytes; answering 1 stops the call (the result is then
   VBUZIP_RESULT_FAILED), 0 goes on. */
typedef int32_t (*VbUnzipServiceCallback)(const char *name, int32_t length);

/*
 * Callbacks of one call; a null pointer means "not wanted". Unused is never
 * called. Reserved must be zero.
 * Offsets (32-bit / 64-bit): Print 0/0, Unused 4/8, Replace 8/16,
 * Password 12/24, Entry 16/32, Service 20/40, Reserved 24/48;
 * size 44 / 72 (4 bytes of padding at the end).
 */
typedef struct VbUnzipCallbacks {
    VbUnzipPrintCallback Print;
    void *Unused;
    VbUnzipReplaceCallback Replace;
    VbUnzipPasswordCallback Password;
    VbUnzipEntryCallback Entry;
    VbUnzipServiceCallback Service;
    int32_t Reserved[5];
} VbUnzipCallbacks;

/* Slots of a name list: up to 1,023 names, then an empty name. */
enum { VBUZIP_NAMELIST_SLOTS = 1024, VBUZIP_NAMELIST_MAX_NAMES = 1023 };
typedef const char *VbUnzipNameList[VBUZIP_NAMELIST_SLOTS];

/*
 * Version description (64 bytes, no pointers, same offsets everywhere).
 * StructLength must be at least 64, or the record is left untouched.
 * ExtraInfo: the libzip version the library runs on, zero-padded.
 * Date: the library's release date "YYYY-MM-DD", zero-padded.
 * ZlibVersion: the zlib version, zero-padded.
 * Groups: major, minor, revision, 0. Unzip and Library both carry the
 * library's own version; ZipInfo and Os2Dll are zero.
 */
typedef struct VbUnzipVersion {
    int32_t StructLength;
    int32_t Flag;
    char ExtraInfo[10];
    char Date[20];
    char ZlibVersion[10];
    unsigned char Unzip[4];
    unsigned char ZipInfo[4];
    unsigned char Os2Dll[4];
    unsigned char Library[4];
} VbUnzipVersion;

/*
 * Lists, tests or extracts the archive options->ZipFileName.
 * includeCount names of includeList are processed (all entries when 0);
 * entries named in the first excludeCount names of excludeList are left
 * out. A count outside 0..1023 fails the call.
 */
VBUZIP10_API int32_t Wiz_SingleEntryUnzip(int32_t includeCount, const VbUnzipNameList *includeList,
    int32_t excludeCount, const VbUnzipNameList *excludeList, const VbUnzipOptions *options,
    const VbUnzipCallbacks *callbacks);

/* Fills the version record; answers 1, or 0 when the record is too short. */
VBUZIP10_API int32_t UzpVersion2(VbUnzipVersion *version);

typedef int32_t (*VbUnzipSingleEntryFunction)(int32_t, const VbUnzipNameList *, int32_t, const VbUnzipNameList *,
    const VbUnzipOptions *, const VbUnzipCallbacks *);
typedef int32_t (*VbUnzipVersionFunction)(VbUnzipVersion *);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(void *) == 4 || sizeof(void *) == 8, "pointer width");
static_assert(offsetof(VbUnzipOptions, CaseSensitiveFileNames) == 52);
static_assert(offsetof(VbUnzipOptions, Reserved5) == 56);
static_assert(offsetof(VbUnzipOptions, ZipFileName) == (sizeof(void *) == 8 ? 64 : 60));
static_assert(offsetof(VbUnzipOptions, ExtractFolder) == (sizeof(void *) == 8 ? 72 : 64));
static_assert(sizeof(VbUnzipOptions) == (sizeof(void *) == 8 ? 80 : 68));
static_assert(offsetof(VbUnzipCallbacks, Replace) == 2 * sizeof(void *));
static_assert(offsetof(VbUnzipCallbacks, Service) == 5 * sizeof(void *));
static_assert(offsetof(VbUnzipCallbacks, Reserved) == 6 * sizeof(void *));
static_assert(sizeof(VbUnzipCallbacks) == (sizeof(void *) == 8 ? 72 : 44));
static_assert(sizeof(VbUnzipNameList) == 1024 * sizeof(void *));
static_assert(offsetof(VbUnzipVersion, ExtraInfo) == 8);
static_assert(offsetof(VbUnzipVersion, Date) == 18);
static_assert(offsetof(VbUnzipVersion, ZlibVersion) == 38);
static_assert(offsetof(VbUnzipVersion, Unzip) == 48);
static_assert(offsetof(VbUnzipVersion, Library) == 60);
static_assert(sizeof(VbUnzipVersion) == 64);
#endif

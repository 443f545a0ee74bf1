#pragma once

#include "vbuzip10.h"

#include <QString>
#include <QStringList>

class cUnzip;

// The binding between cUnzip and the unzip library: the one procedure that
// calls the library and the callbacks through which the library reports
// back. The callbacks find their component through CurrentUnzip, so only one
// library call can be in progress in the process.
namespace mUnzip {

// The component whose library call is running; null before the first call
// and after a call that failed.
cUnzip *CurrentUnzip();
void setCurrentUnzip(cUnzip *component);

// Set once the caller declined to give a password; lives for one call.
bool PasswordRefused();
void setPasswordRefused(bool refused);

// Runs the library on the component's options with the first includeCount
// names of includeNames and the first excludeCount of excludeNames. A missing
// library or entry point and a list of more than 1,023 names (error 9) are
// raised again with their number and description and the source
// "<executable base name>.VBUnzip".
qint32 CallUnzipLibrary(cUnzip &component, VbUnzipOptions &options, qint32 includeCount,
    const QStringList &includeNames, qint32 excludeCount, const QStringList &excludeNames);

// Every "/" becomes "\". Answers 1 plus the 1-based position of the last
// separator converted, or 1 when there was none.
qint32 ConvertSlashes(QString &text);

// Cuts the text before its first zero character and splits it at its last
// separator: folder takes what comes before ("\" between folders), text
// what comes after. Without a separator the folder is left as passed.
void SplitEntryPath(QString &text, QString &folder);

// The library's callbacks. None of them ever lets an error through to the
// library: a failing step is passed over and the answer reached so far goes
// back.
int32_t PrintCallback(const char *text, int32_t length);
int32_t ReplaceCallback(const char *name);
int32_t PasswordCallback(char *buffer, int32_t bufferSize, int32_t attempt, int32_t entryIndex);
void EntryCallback(int32_t packedSize, int32_t size, int32_t ratio, int32_t month, int32_t day, int32_t year,
    int32_t hour, int32_t minute, char reserved, const char *path, const char *method, uint32_t crc, char flags);
int32_t ServiceCallback(const char *name, int32_t length);

// The program's executable name without its extension, the start of the
// source of every error this area raises.
QString executableBaseName();

} // namespace mUnzip

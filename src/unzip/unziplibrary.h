#pragma once

#include "vbuzip10.h"

#include <QLibrary>
#include <QString>

namespace UnzipErrorNumber {
constexpr int LoadFailed = 48;
constexpr int EntryPointNotFound = 453;
} // namespace UnzipErrorNumber

// The unzip library, loaded from the program's folder the first time one of
// its entry points is needed and kept loaded for the life of the process.
class UnzipLibrary {
public:
    static UnzipLibrary &instance();

    // Each raises RuntimeError (53 file missing, 48 load failure, 453 entry
    // point missing) when the library cannot give it.
    VbUnzipSingleEntryFunction singleEntryUnzip();
    VbUnzipVersionFunction version();

    // Where the library is looked for: the base name "vbuzip10" in the
    // program's folder, in the platform's form (vbuzip10.dll,
    // libvbuzip10.so). Tests point it elsewhere to see the failures.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName);

private:
    UnzipLibrary();
    QFunctionPointer resolve(const char *entryPoint);

    QString m_fileName;
    QLibrary m_library;
};

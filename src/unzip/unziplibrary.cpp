/*
 * Loads the unzip library on first need and hands out typed pointers to its two entry points, with
 * one instance for the process. resolve checks for the file before loading, so a missing library
 * raises FileNotFound rather than a load error. setFileName unloads the library, so the next
 * resolve loads from the new place.
 */
#include "unzip/unziplibrary.h"

#include "platform/paths.h"
#include "platform/runtimeerror.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool libraryFileExists(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QDir folder = info.dir();
    const QString base = info.fileName();
    // Accepts the exact path or any platform form of the base name in its folder: "/app/vbuzip10"
    // matches "vbuzip10.dll", "libvbuzip10.so.1" or "libvbuzip10.dylib".
    return QFileInfo::exists(fileName)
        || !folder.entryList({ base + ".dll", "lib" + base + ".so*", "lib" + base + ".dylib" }, QDir::Files).isEmpty();
}

} // namespace

UnzipLibrary &UnzipLibrary::instance()
{
    static UnzipLibrary library;
    return library;
}

UnzipLibrary::UnzipLibrary()
    : m_fileName(QDir(applicationFolder()).filePath(QStringLiteral("vbuzip10")))
{
}

void UnzipLibrary::setFileName(const QString &fileName)
{
    // Without unloading, later resolves would keep reading the library already loaded from the old
    // name.
    if (m_library.isLoaded())
        m_library.unload();
    m_fileName = fileName;
}

QFunctionPointer UnzipLibrary::resolve(const char *entryPoint)
{
    if (!m_library.isLoaded()) {
        if (!libraryFileExists(m_fileName))
            throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found: %1").arg(m_fileName));
        m_library.setFileName(m_fileName);
        if (!m_library.load())
            throw RuntimeError(UnzipErrorNumber::LoadFailed,
                QStringLiteral("Error in loading DLL %1: %2").arg(m_fileName, m_library.errorString()));
    }
    const QFunctionPointer function = m_library.resolve(entryPoint);
    if (!function)
        throw RuntimeError(UnzipErrorNumber::EntryPointNotFound,
            QStringLiteral("Can't find DLL entry point %1 in %2").arg(QLatin1String(entryPoint), m_fileName));
    return function;
}

VbUnzipSingleEntryFunction UnzipLibrary::singleEntryUnzip()
{
    // The cast holds only if the library's function has the signature the header declares for this
    // type.
    return reinterpret_cast<VbUnzipSingleEntryFunction>(resolve("Wiz_SingleEntryUnzip"));
}

VbUnzipVersionFunction UnzipLibrary::version()
{
    return reinterpret_cast<VbUnzipVersionFunction>(resolve("UzpVersion2"));
}

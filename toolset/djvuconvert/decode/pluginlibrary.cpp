/*
 * Loads the reader plug-in as a shared library and fills PluginLibrary's function pointers from
 * its exported symbols. The constructor checks the interface version before it resolves anything
 * else, and it throws ConvertError at the first failure. The pointers work only while the object
 * lives, because the destructor unloads the library.
 */
#include "decode/pluginlibrary.h"

#include "common/converterror.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

std::filesystem::path executablePath()
{
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    // The returned length counts the characters written, without the terminating null.
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return std::filesystem::path(std::wstring(buffer, length));
#else
    // Linux exposes the running executable as the symlink /proc/self/exe.
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

} // namespace

std::filesystem::path PluginLibrary::besideExecutable()
{
    // The same file name, DjVu.dll, is looked for on every platform.
    return executablePath().parent_path() / "Plugins" / "DjVu.dll";
}

PluginLibrary::PluginLibrary(const std::filesystem::path &libraryPath)
{
#ifdef _WIN32
    m_handle = LoadLibraryW(libraryPath.c_str());
#else
    // RTLD_NOW resolves the library's own undefined symbols at load, so a broken dependency fails
    // here; RTLD_LOCAL keeps its symbols out of lookups made for other libraries.
    m_handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (!m_handle)
        throw ConvertError("cannot load the DjVu plug-in " + libraryPath.string());
    const auto version = reinterpret_cast<decltype(&djvuPluginVersion)>(symbol("djvuPluginVersion"));
    // Checked before the other symbols, so a plug-in of another interface version is reported as
    // that instead of as lacking a function.
    if (version() != DJVU_PLUGIN_VERSION)
        throw ConvertError("the DjVu plug-in " + libraryPath.string() + " has another interface version");
    openDocument = reinterpret_cast<decltype(openDocument)>(symbol("djvuOpenDocument"));
    pageCount = reinterpret_cast<decltype(pageCount)>(symbol("djvuPageCount"));
    closeDocument = reinterpret_cast<decltype(closeDocument)>(symbol("djvuCloseDocument"));
    pageFile = reinterpret_cast<decltype(pageFile)>(symbol("djvuPageFile"));
    pageRefusal = reinterpret_cast<decltype(pageRefusal)>(symbol("djvuPageRefusal"));
    openPage = reinterpret_cast<decltype(openPage)>(symbol("djvuOpenPage"));
    renderPage = reinterpret_cast<decltype(renderPage)>(symbol("djvuRenderPage"));
    closePage = reinterpret_cast<decltype(closePage)>(symbol("djvuClosePage"));
    readBookInfo = reinterpret_cast<decltype(readBookInfo)>(symbol("djvuReadBookInfo"));
    bookMetadata = reinterpret_cast<decltype(bookMetadata)>(symbol("djvuBookMetadata"));
    outlineSize = reinterpret_cast<decltype(outlineSize)>(symbol("djvuOutlineSize"));
    outlineEntry = reinterpret_cast<decltype(outlineEntry)>(symbol("djvuOutlineEntry"));
    freeBookInfo = reinterpret_cast<decltype(freeBookInfo)>(symbol("djvuFreeBookInfo"));
    readPageText = reinterpret_cast<decltype(readPageText)>(symbol("djvuReadPageText"));
    pageTextSize = reinterpret_cast<decltype(pageTextSize)>(symbol("djvuPageTextSize"));
    pageTextWord = reinterpret_cast<decltype(pageTextWord)>(symbol("djvuPageTextWord"));
    freePageText = reinterpret_cast<decltype(freePageText)>(symbol("djvuFreePageText"));
}

PluginLibrary::~PluginLibrary()
{
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(m_handle));
#else
    dlclose(m_handle);
#endif
}

void *PluginLibrary::symbol(const char *name)
{
#ifdef _WIN32
    void *address = reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
    void *address = dlsym(m_handle, name);
#endif
    // Every function is required; the message names the first one that is missing.
    if (!address)
        throw ConvertError(std::string("the DjVu plug-in lacks ") + name);
    return address;
}

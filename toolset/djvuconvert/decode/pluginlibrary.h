#pragma once

#include "plugin/djvuplugin.h"

#include <filesystem>

// The reader plug-in, loaded at run time from the folder "Plugins" beside the
// executable, so the converter starts (and says why it cannot work) also when
// the plug-in is missing.
class PluginLibrary {
public:
    // Throws ConvertError when the library or one of its functions is missing.
    explicit PluginLibrary(const std::filesystem::path &libraryPath);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    static std::filesystem::path besideExecutable();

    decltype(&djvuOpenDocument) openDocument = nullptr;
    decltype(&djvuPageCount) pageCount = nullptr;
    decltype(&djvuCloseDocument) closeDocument = nullptr;
    decltype(&djvuPageFile) pageFile = nullptr;
    decltype(&djvuPageRefusal) pageRefusal = nullptr;
    decltype(&djvuOpenPage) openPage = nullptr;
    decltype(&djvuRenderPage) renderPage = nullptr;
    decltype(&djvuClosePage) closePage = nullptr;
    decltype(&djvuReadBookInfo) readBookInfo = nullptr;
    decltype(&djvuBookMetadata) bookMetadata = nullptr;
    decltype(&djvuOutlineSize) outlineSize = nullptr;
    decltype(&djvuOutlineEntry) outlineEntry = nullptr;
    decltype(&djvuFreeBookInfo) freeBookInfo = nullptr;
    decltype(&djvuReadPageText) readPageText = nullptr;
    decltype(&djvuPageTextSize) pageTextSize = nullptr;
    decltype(&djvuPageTextWord) pageTextWord = nullptr;
    decltype(&djvuFreePageText) freePageText = nullptr;

private:
    void *symbol(const char *name);

    void *m_handle = nullptr;
};

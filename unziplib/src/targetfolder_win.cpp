/*
 * Windows has no handle-relative file calls here, so folders are held as absolute "\\?\" paths and
 * each step is checked by its attributes. folder appends one component at a time, creating missing
 * steps and refusing any step that is a file or a reparse point such as a link or junction; the
 * last path built is cached. Text is converted from UTF-8 or the ANSI code page to wide strings,
 * and times between FILETIME and time_t.
 */
#ifdef _WIN32
#include "targetfolder.h"

#include <windows.h>

#include <filesystem>

namespace {

bool isRealFolder(DWORD attributes)
{
    // A reparse point can carry FILE_ATTRIBUTE_DIRECTORY as well, so that bit alone would let a
    // junction pass.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The "\\?\" form keeps Windows from reinterpreting names: no device names,
// no dropped trailing dots or spaces, no "." or ".." steps.
std::wstring extendedPath(const std::filesystem::path &path)
{
    const std::wstring full = std::filesystem::absolute(path).lexically_normal().make_preferred().wstring();
    // An already extended path is kept as it is. A UNC path "\\server\share" becomes
    // "\\?\UNC\server\share", and "C:\out" becomes "\\?\C:\out".
    if (full.rfind(L"\\\\?\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool openOrCreateStep(const std::wstring &path, const std::string &name, std::string &error)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // ERROR_ALREADY_EXISTS means the folder appeared meanwhile. Either way, the attributes are
        // read again and checked below.
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            error = "cannot create folder \"" + name + "\" (system error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        attributes = GetFileAttributesW(path.c_str());
    }
    if (!isRealFolder(attributes)) {
        error = "\"" + name + "\" is not a real folder (a file, a link or a junction is in the way)";
        return false;
    }
    return true;
}

std::time_t toTime(const FILETIME &time)
{
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return static_cast<std::time_t>((ticks.QuadPart - 116444736000000000ULL) / 10000000ULL);
}

} // namespace

std::wstring widen(const std::string &text, unsigned codePage)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // The first call only measures the wide length; the second fills a buffer of exactly that
    // size.
    const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
    return wide;
}

TargetFolder::~TargetFolder()
{
    forgetCachedFolder();
}

bool TargetFolder::open(const std::string &path, std::string &error)
{
    const std::filesystem::path folder
        = path.empty() ? std::filesystem::path(L".") : std::filesystem::path(widen(path, CP_ACP));
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    m_root = extendedPath(folder);
    const DWORD attributes = GetFileAttributesW(m_root.c_str());
    // The root only has to be a folder: unlike the steps below it, a reparse point is accepted
    // here.
    m_open = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!m_open)
        error = "cannot open target folder \"" + path + "\"";
    return m_open;
}

void TargetFolder::forgetCachedFolder()
{
    m_haveCached = false;
    m_cachedPath.clear();
    m_cached.clear();
}

const FolderRef *TargetFolder::folder(const std::vector<std::string> &components, std::string &error)
{
    if (components.empty())
        return &m_root;
    if (m_haveCached && components == m_cachedPath)
        return &m_cached;
    forgetCachedFolder();
    std::wstring current = m_root;
    for (const std::string &component : components) {
        // Entry components are UTF-8, unlike the root path, which came from the ANSI code page.
        current += L"\\" + widen(component, CP_UTF8);
        if (!openOrCreateStep(current, component, error))
            return nullptr;
    }
    m_cached = current;
    m_haveCached = true;
    m_cachedPath = components;
    return &m_cached;
}

ExistingFile inspectExisting(const FolderRef &folder, const std::string &name)
{
    ExistingFile existing;
    WIN32_FILE_ATTRIBUTE_DATA data {};
    const std::wstring path = folder + L"\\" + widen(name, CP_UTF8);
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return existing;
    existing.exists = true;
    existing.isFolder = isRealFolder(data.dwFileAttributes);
    existing.modified = toTime(data.ftLastWriteTime);
    return existing;
}
#endif

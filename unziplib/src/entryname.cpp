/*
 * Decides where an archive entry name may be written under the target folder. classifyEntryName
 * turns backslashes into slashes and refuses empty, absolute and drive-letter names. It then
 * applies the space rule, splits on slashes and checks every component. When folder names are off,
 * it keeps only the last component or skips folder entries. The result carries the kind, the
 * components that relativePath joins with "/", or the refusal reason.
 */
#include "entryname.h"

#include <algorithm>
#include <cctype>

namespace {

bool isDriveLetterName(const std::string &name)
{
    // The cast keeps isalpha defined for bytes above 127; "C:x" is caught here, while "1:x" is
    // refused later for its colon.
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            // Empty parts are dropped, so "a//b/" gives ["a", "b"].
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// Windows drops trailing dots and spaces, so "..." or ". ." would open the
// parent folder there; such components are refused everywhere.
bool isDotsAndSpacesOnly(const std::string &component)
{
    return std::all_of(component.begin(), component.end(), [](char c) { return c == '.' || c == ' '; });
}

bool hasControlCharacter(const std::string &component)
{
    return std::any_of(component.begin(), component.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string componentFault(const std::string &component)
{
    // Covers ".", ".." and "..." alike; with the space rule on, spaces have already become "_", so
    // " . " is then an ordinary name.
    if (isDotsAndSpacesOnly(component))
        return "a folder step \"" + component + "\"";
    // Any colon in any component is refused, not only a leading drive prefix; "a/b:c" fails here.
    if (component.find(':') != std::string::npos)
        return "a drive or stream marker \":\"";
    if (hasControlCharacter(component))
        return "a control character";
    return {};
}

std::string firstFault(const std::vector<std::string> &components)
{
    for (const std::string &component : components) {
        const std::string fault = componentFault(component);
        if (!fault.empty())
            return fault;
    }
    return {};
}

EntryName refused(const std::string &reason)
{
    EntryName name;
    name.kind = EntryName::Kind::Refused;
    name.reason = reason;
    return name;
}

} // namespace

std::string EntryName::relativePath() const
{
    std::string path;
    for (const std::string &component : components) {
        if (!path.empty())
            path += '/';
        path += component;
    }
    return path;
}

std::string withForwardSlashes(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string foldCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

EntryName classifyEntryName(const std::string &stored, bool useFolderNames, bool spaceToUnderScore)
{
    std::string path = withForwardSlashes(stored);
    if (path.empty())
        return refused("an empty name");
    if (path.front() == '/')
        return refused("an absolute path");
    if (isDriveLetterName(path))
        return refused("a drive letter");
    // Taken before splitting, which drops the trailing slash that marks a folder.
    const bool isFolder = path.back() == '/';
    if (spaceToUnderScore)
        std::replace(path.begin(), path.end(), ' ', '_');

    EntryName name;
    name.kind = isFolder ? EntryName::Kind::Folder : EntryName::Kind::File;
    name.components = splitPath(path);
    if (name.components.empty())
        return refused("no name left");
    // Every component is checked after the space rule, so the one that
    // flattening keeps is too, and a name that climbs out is refused even
    // when dropping its folders would defuse it.
    const std::string fault = firstFault(name.components);
    if (!fault.empty())
        return refused(fault);
    if (!useFolderNames) {
        if (isFolder) {
            name.kind = EntryName::Kind::Skipped;
            return name;
        }
        // Keeps only the last component, so "a/b/c.txt" lands as "c.txt".
        name.components.erase(name.components.begin(), name.components.end() - 1);
    }
    return name;
}

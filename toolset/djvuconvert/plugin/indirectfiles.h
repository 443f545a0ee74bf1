#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// The component files of an indirect document, as its index names them.
// DjVuLibre resolves such a name against the index's folder only when it
// opens the file, and follows it wherever it leads: a name that climbs out
// of the folder far enough sends its path cleaning into an endless loop, and
// a FIFO or a device is waited on for ever. So every file a page needs (its
// own, and those it includes through its INCL chunks, and theirs) is checked
// here, by its name and its kind, before DjVuLibre is asked for the page;
// none is opened unless it is a regular file inside the folder. Not
// thread-safe: the plug-in calls it under its document lock.
class IndirectFiles {
public:
    enum class Problem {
        None,
        OutsideFolder, // the name has a folder part: "/", "\", "..", or a drive or protocol ":"
        NotRegular, // a folder, a FIFO, a device
    };
    struct Refusal {
        Problem problem = Problem::None;
        std::string name; // the file at fault, as the index names it
    };
    struct Component {
        std::string id; // the file's name beside the index
        std::string name; // the names an INCL chunk may use for it too
        std::string title;
        int pageIndex = -1; // -1: not a page
        bool sharedAnnotations = false;
    };

    IndirectFiles(std::filesystem::path folder, std::vector<Component> components);

    // What keeps page pageIndex (0-based) from the decoder; Problem::None
    // when every file it needs may be opened (a missing one is the
    // decoder's to report).
    Refusal forPage(int pageIndex);
    // The same for the document's shared annotations (its metadata).
    Refusal forSharedAnnotations();

    // A name with a folder part, which must never reach the decoder.
    static bool hasFolderPart(const std::string &name);

private:
    Refusal forFile(const std::string &id, std::set<std::string> &visited);
    Refusal byNameAndKind(const std::string &id) const;
    std::vector<std::string> includedFiles(const std::string &id);

    std::filesystem::path m_folder;
    std::vector<Component> m_components;
    std::map<std::string, std::vector<std::string>> m_includes; // INCL chunks by file, each file read once
};

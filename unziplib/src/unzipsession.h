#pragma once

#include "entryname.h"
#include "reporter.h"
#include "targetfolder.h"
#include "vbuzip10.h"

#include <zip.h>

#include <string>
#include <unordered_map>
#include <vector>

class EntryReader;

// One call of the library: lists, tests or extracts the selected entries of
// one archive and keeps the tally that becomes the call's result.
class UnzipSession {
public:
    UnzipSession(const VbUnzipOptions &options, const VbUnzipCallbacks *callbacks);
    UnzipSession(const UnzipSession &) = delete;
    UnzipSession &operator=(const UnzipSession &) = delete;
    ~UnzipSession();

    int32_t run(const std::vector<std::string> &includes, const std::vector<std::string> &excludes);

private:
    enum class ReplaceMode { Ask, All, None };

    bool openArchive();
    // Names asked for but not in the archive fail the call; the others
    // are still worked on.
    std::vector<zip_uint64_t> select(
        const std::vector<std::string> &includes, const std::vector<std::string> &excludes);
    void listEntry(zip_uint64_t index);
    void processEntry(EntryReader &reader, zip_uint64_t index);
    void testEntry(EntryReader &reader, zip_uint64_t index, const zip_stat_t &stat);
    void makeFolder(const EntryName &name);
    void extractFile(EntryReader &reader, zip_uint64_t index, const zip_stat_t &stat, const EntryName &name);
    bool mayReplace(const std::string &shown, const zip_stat_t &stat, const ExistingFile &existing);
    bool askReplace(const std::string &shown);
    void fail(const std::string &text);
    void warn(const std::string &text);
    void progress(const std::string &text);

    VbUnzipOptions m_options;
    Reporter m_reporter;
    zip_t *m_archive = nullptr;
    TargetFolder m_target;
    bool m_failed = false;
    ReplaceMode m_replaceMode = ReplaceMode::Ask;
    // Names written in this call, case folded, to the path actually used:
    // a later entry of the same name, or of a name that differs only in
    // letter case, meets the earlier file as an existing one on every
    // platform.
    std::unordered_map<std::string, std::vector<std::string>> m_written;
};

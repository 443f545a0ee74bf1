#pragma once

#include <cstdio>
#include <filesystem>

// A file written beside the target under a name of its own and renamed to the
// target only when complete, so the target never exists half-written. The
// file goes when it is not committed, also when the tool is ended by a signal.
class TemporaryOutput {
public:
    // Throws OutlineError when the file cannot be created.
    explicit TemporaryOutput(const std::filesystem::path &target);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;

    FILE *file() const { return m_file; }
    const std::filesystem::path &path() const { return m_path; }

    // Closes the file and renames it to the target. Throws OutlineError.
    void commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_path;
    FILE *m_file = nullptr;
};

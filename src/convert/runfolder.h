#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The private folder of one conversion run inside the work folder: the tool
// set, every intermediate and the new book live here and nowhere else, so
// runs never touch each other's files nor anything of the user's in the work
// folder. Made fresh (mode 0700, a unique name) and removed with everything
// in it when the object goes. A lock file beside it, held for the run's
// life, tells a live run from the remains of one that was killed.
class RunFolder {
public:
    // Removes the folders of earlier runs whose process is gone, then makes
    // a fresh one. Raises RuntimeError when no folder can be made.
    explicit RunFolder(const QString &workFolder);
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    QString path() const { return m_path; }
    // A path inside the folder.
    QString file(const QString &name) const;

    // The name every run folder starts with.
    static QString namePrefix();
    // Removes the run folders (and their locks) of runs that are gone.
    static void sweep(const QString &workFolder);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

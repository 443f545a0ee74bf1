#pragma once

#include <QString>

// While alive, the process acts as an unprivileged user when it runs as
// root, so permission bits hold as they do for a user. Folders the tests
// build must then be open to others: a TreeFixture made in reachableFolder()
// whose root is opened with openToOthers().
class TreeUnprivileged {
public:
    // A folder for such trees that the unprivileged user can enter: the
    // temporary folder, or /tmp or /var/tmp when the temporary folder lies
    // below one closed to others (TMPDIR in root's home, say). Empty when
    // there is none.
    static QString reachableFolder();

    TreeUnprivileged();
    ~TreeUnprivileged();

    TreeUnprivileged(const TreeUnprivileged &) = delete;
    TreeUnprivileged &operator=(const TreeUnprivileged &) = delete;

    // False when the permission bits cannot be made to hold (root without
    // a way to drop privileges, or a platform without them).
    bool isEffective() const { return m_effective; }

private:
    bool m_effective = false;
    bool m_dropped = false;
};

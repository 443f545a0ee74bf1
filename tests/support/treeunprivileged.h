#pragma once

// While alive, the process acts as an unprivileged user when it runs as
// root, so permission bits hold as they do for a user. Folders the tests
// build must then be open to others; grant() makes a fixture's root so.
class TreeUnprivileged {
public:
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

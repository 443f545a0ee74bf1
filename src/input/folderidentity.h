#pragma once

#include <QHashFunctions>

// Which folder a path leads to, whatever links it passes through: the
// volume and the folder's number on it.
struct FolderIdentity {
    quint64 volume = 0;
    quint64 node = 0;

    friend bool operator==(const FolderIdentity &, const FolderIdentity &) = default;
    friend size_t qHash(const FolderIdentity &identity, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, identity.volume, identity.node);
    }
};

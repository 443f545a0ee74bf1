#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real folder tree built at test time in a private temporary folder.
// Relative paths use "/" and are turned into native paths under root().
class TreeFixture {
public:
    TreeFixture();
    // The tree in a fresh folder inside the given one rather than in the
    // temporary folder (TreeUnprivileged::reachableFolder()).
    explicit TreeFixture(const QString &parentFolder);
    ~TreeFixture();

    bool isValid() const { return m_dir.isValid(); }
    // The root folder in native form, without a trailing separator.
    QString root() const;
    // Native full path of a relative path.
    QString path(const QString &relative) const;

    QString addFolder(const QString &relative);
    QString addFile(const QString &relative, const QByteArray &contents = "x");
    // Relative file paths, with their folders created on the way.
    void addFiles(const QStringList &relatives);
    QString addLink(const QString &relative, const QString &target);
    QString addFifo(const QString &relative);
    // POSIX permission bits; folders made unreadable are made readable again
    // before the tree is removed.
    void setMode(const QString &relative, int mode);
    // Lets other users into the root folder (for TreeUnprivileged).
    void openToOthers();

private:
    QTemporaryDir m_dir;
    QStringList m_restoreModes;
};

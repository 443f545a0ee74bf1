#pragma once

#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A scratch tree with a target folder in its middle and files beside and
// above it. Whatever an extraction does inside the target folder, the rest
// of the tree must stay exactly as it was.
//
//   root/sentinel.txt
//   root/work/beside.txt
//   root/work/target/           the target folder (not created)
class ZipSentinelTree {
public:
    ZipSentinelTree();

    bool isValid() const { return m_root.isValid(); }
    QString root() const { return m_root.path(); }
    QString targetFolder() const { return m_root.filePath(QStringLiteral("work/target")); }
    QString sentinelFile() const { return m_root.filePath(QStringLiteral("sentinel.txt")); }
    QString besideFile() const { return m_root.filePath(QStringLiteral("work/beside.txt")); }
    // A place for archives, outside what the snapshot compares.
    QString archivePath(const QString &name) const;

    // Every path outside the target folder with its kind, permissions and
    // content, as one comparable text per path.
    QMap<QString, QString> snapshotOutsideTarget() const;

private:
    QTemporaryDir m_root;
    QTemporaryDir m_archives;
};

/*
 * Writes the two sentinel files when the tree is made, and turns everything outside the target
 * folder into a map from path to description, so a snapshot taken before an extraction can be
 * compared with == to one taken after.
 */
#include "support/zipsentineltree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QString describe(const QFileInfo &info)
{
    if (info.isSymLink())
        return QStringLiteral("link to ") + info.symLinkTarget();
    // Links are checked first, so a link is described by its target rather than by what it points
    // at; permissions print in hex.
    if (info.isDir())
        return QStringLiteral("folder %1").arg(int(info.permissions()), 0, 16);
    QFile file(info.filePath());
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    return QStringLiteral("file %1 %2")
        .arg(int(info.permissions()), 0, 16)
        .arg(QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
}

} // namespace

ZipSentinelTree::ZipSentinelTree()
{
    writeFile(sentinelFile(), "sentinel above the target\n");
    writeFile(besideFile(), "sentinel beside the target\n");
}

QString ZipSentinelTree::archivePath(const QString &name) const
{
    return m_archives.filePath(name);
}

QMap<QString, QString> ZipSentinelTree::snapshotOutsideTarget() const
{
    QMap<QString, QString> snapshot;
    const QString target = QDir::cleanPath(targetFolder());
    QDirIterator it(
        root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        // The "/" suffix keeps a sibling such as work/target2 in the snapshot while the target and
        // everything below it are skipped.
        if (path == target || path.startsWith(target + u'/'))
            continue;
        // Keys are relative to root and a QMap keeps them sorted, so identical trees give equal
        // maps.
        snapshot.insert(QDir(root()).relativeFilePath(path), describe(it.fileInfo()));
    }
    return snapshot;
}

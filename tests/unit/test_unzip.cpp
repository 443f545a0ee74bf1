// Extraction through the component and the real unzip library: the
// deployment path first, then what the options change.
#include "support/ziparchivebuilder.h"
#include "unzip/cunzip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray incompressible(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
}

} // namespace

class TestUnzip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deploymentPathExtractsWholeTreeWithExecutableBits();
};

// The way tool deployment unpacks the converter: nothing but ZipFile,
// UseFolderNames and UnzipFolder, into a folder that does not exist yet.
void TestUnzip::deploymentPathExtractsWholeTreeWithExecutableBits()
{
    QTemporaryDir work;
    const QString zipPath = work.filePath("calibre.zip");
    const QByteArray library = incompressible(300000, 7);
    ZipArchiveBuilder builder(zipPath);
    builder.addFolder("calibre/")
        .addFile("calibre/ebook-convert", "#!/bin/sh\nexec true\n", 0755)
        .addFile("calibre/lib/libcalibre.so", library, 0644, ZipArchiveBuilder::Method::Stored)
        .addFile("calibre/lib/python/deep/module.py", QByteArray(100000, 'p'), 0640)
        .addFolder("calibre/empty/")
        .addFile("README", "top level\n", 0444);
    QVERIFY(builder.write());

    cUnzip unzip;
    unzip.setZipFile(work.filePath("calibre.zip"));
    unzip.setUseFolderNames(true);
    unzip.setUnzipFolder(work.filePath("calibre"));
    QVERIFY(unzip.Unzip());

    const QDir target(work.filePath("calibre"));
    const QFileInfo launcher(target.filePath("calibre/ebook-convert"));
    QVERIFY(launcher.isFile());
    QCOMPARE(launcher.permissions() & 0x7077,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    QCOMPARE(readFile(target.filePath("calibre/lib/libcalibre.so")), library);
    QCOMPARE(readFile(target.filePath("calibre/lib/python/deep/module.py")), QByteArray(100000, 'p'));
    QVERIFY(QFileInfo(target.filePath("calibre/empty")).isDir());
    QCOMPARE(readFile(target.filePath("README")), QByteArray("top level\n"));
    QVERIFY(!QFileInfo(target.filePath("README")).permissions().testFlag(QFile::WriteOwner));
    QVERIFY(!QFileInfo(target.filePath("calibre/lib/python/deep/module.py")).permissions().testFlag(QFile::ReadOther));
}

QTEST_GUILESS_MAIN(TestUnzip)
#include "test_unzip.moc"

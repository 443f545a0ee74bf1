#include "convert/toolset.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <QtEndian>

namespace {

const QString ToolsetDir = QStringLiteral(QUARVEL_TOOLSET_DIR);

// The unix mode a ZIP archive records for an entry (high half of the
// external attributes in the central directory); -1 when it has no such entry.
int unixModeOf(const QByteArray &zip, const QByteArray &entryName)
{
    const QByteArray signature("PK\x01\x02", 4);
    for (qsizetype at = zip.indexOf(signature); at >= 0 && at + 46 <= zip.size(); at = zip.indexOf(signature, at + 4)) {
        const auto *header = reinterpret_cast<const uchar *>(zip.constData() + at);
        const quint16 nameLength = qFromLittleEndian<quint16>(header + 28);
        const quint32 external = qFromLittleEndian<quint32>(header + 38);
        if (zip.mid(at + 46, nameLength) == entryName)
            return int(external >> 16);
    }
    return -1;
}

QByteArray resourceBytes(int id)
{
    const std::unique_ptr<QIODevice> device = openToolResource(id);
    return device ? device->readAll() : QByteArray();
}

} // namespace

class ToolsetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRowOpensAsTheBuiltFile_data();
    void everyRowOpensAsTheBuiltFile();
    void tableHoldsThisPlatformsFiles();
    void unknownIdsOpenNothing_data();
    void unknownIdsOpenNothing();
    void archiveKeepsTheLaunchersExecutableBit();
};

void ToolsetTest::everyRowOpensAsTheBuiltFile_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("relativePath");
    for (const ToolFile &file : toolSet())
        QTest::newRow(qPrintable(file.relativePath)) << file.resourceId << file.relativePath;
}

void ToolsetTest::everyRowOpensAsTheBuiltFile()
{
    QFETCH(int, id);
    QFETCH(QString, relativePath);

    QFile built(ToolsetDir + u'/' + relativePath);
    QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(built.fileName()));
    const QByteArray expected = built.readAll();
    QVERIFY(!expected.isEmpty());
    QVERIFY(resourceBytes(id) == expected);
}

void ToolsetTest::tableHoldsThisPlatformsFiles()
{
    QList<int> ids;
    QSet<QString> executables;
    for (const ToolFile &file : toolSet()) {
        ids.append(file.resourceId);
        if (file.executable)
            executables.insert(file.relativePath);
        QCOMPARE(findToolFile(file.resourceId), &file);
    }
#ifdef Q_OS_WIN
    QCOMPARE(ids, (QList<int> { 101, 102, 103, 104, 105, 106, 107 }));
#else
    QCOMPARE(ids, (QList<int> { 101, 102, 103, 104 }));
#endif
    QCOMPARE(executables, (QSet<QString> { "DjVuConvert.exe", "tiff2pdf.exe" }));
}

void ToolsetTest::unknownIdsOpenNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("below") << 100;
    QTest::newRow("above") << 108;
#ifndef Q_OS_WIN
    QTest::newRow("Windows library") << 105;
#endif
}

void ToolsetTest::unknownIdsOpenNothing()
{
    QFETCH(int, id);
    QVERIFY(!openToolResource(id));
    QVERIFY(!findToolFile(id));
}

void ToolsetTest::archiveKeepsTheLaunchersExecutableBit()
{
    const int mode = unixModeOf(resourceBytes(ToolResource::ConverterArchive), "ebook-convert.exe");
    QVERIFY(mode > 0);
    QVERIFY(mode & 0100);
}

QTEST_GUILESS_MAIN(ToolsetTest)
#include "test_toolset.moc"

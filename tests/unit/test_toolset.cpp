#include "convert/toolset.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>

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
    QCOMPARE(findToolFile(id)->relativePath, relativePath);
}

void ToolsetTest::unknownIdsOpenNothing_data()
{
    QTest::addColumn<int>("id");
    // Just outside the table, whatever it holds.
    const auto [lowest, highest] = std::minmax_element(toolSet().begin(), toolSet().end(),
        [](const ToolFile &a, const ToolFile &b) { return a.resourceId < b.resourceId; });
    QTest::newRow("below") << lowest->resourceId - 1;
    QTest::newRow("above") << highest->resourceId + 1;
#ifndef Q_OS_WIN
    QTest::newRow("Windows library") << int(ToolResource::JpegLibrary);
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

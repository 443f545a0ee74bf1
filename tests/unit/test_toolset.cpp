#include "convert/toolset.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <set>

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
    void everyToolFileHasItsSteps_data();
    void everyToolFileHasItsSteps();
    void noTwoToolFilesShareAStep();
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

// The numbers the error report names each file's steps by, as the
// newcomers' guide lists them: the same on every platform, so a report from
// any machine points at the same file.
void ToolsetTest::everyToolFileHasItsSteps_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("steps"); // read, folder, write, remove
    using namespace ToolResource;
    QTest::newRow("calibre.zip") << ConverterArchive << QList<int> { 110, 0, 112, 0 };
    QTest::newRow("DjVuConvert.exe") << DjVuConvert << QList<int> { 114, 0, 116, 242 };
    QTest::newRow("Plugins/DjVu.dll") << DjVuPlugin << QList<int> { 118, 120, 122, 244 };
    QTest::newRow("tiff2pdf.exe") << Tiff2Pdf << QList<int> { 124, 0, 126, 246 };
    QTest::newRow("jpeg62.dll") << JpegLibrary << QList<int> { 128, 0, 130, 248 };
    QTest::newRow("libtiff3.dll") << TiffLibrary << QList<int> { 132, 0, 134, 250 };
    QTest::newRow("zlib1.dll") << ZlibLibrary << QList<int> { 136, 0, 138, 252 };
    QTest::newRow("PdfOutline.exe") << PdfOutline << QList<int> { 139, 0, 141, 253 };
    QTest::newRow("Qt6Core.dll") << QtCoreLibrary << QList<int> { 143, 0, 145, 243 };
    QTest::newRow("zip.dll") << ZipLibrary << QList<int> { 147, 0, 149, 245 };
}

void ToolsetTest::everyToolFileHasItsSteps()
{
    QFETCH(int, id);
    QFETCH(QList<int>, steps);
    const ToolSteps actual = toolSteps(id);
    QCOMPARE(QList<int>({ actual.read, actual.folder, actual.write, actual.remove }), steps);
    // A file in a folder of its own has a step for making the folder.
    if (const ToolFile *file = findToolFile(id))
        QCOMPARE(actual.folder != 0, file->relativePath.contains(u'/'));
}

// Whatever the table gains, no step number names two files, nor one of
// the run's own steps among the deployment's (140 moves the current folder,
// 144 to 152 unpack the archive).
void ToolsetTest::noTwoToolFilesShareAStep()
{
    std::set<int> taken { 140, 144, 146, 148, 150, 152 };
    const int lowest = ToolResource::ConverterArchive;
    int highest = ToolResource::ZipLibrary;
    for (const ToolFile &file : toolSet())
        highest = std::max(highest, file.resourceId);
    for (int id = lowest; id <= highest; ++id) {
        const ToolSteps steps = toolSteps(id);
        QVERIFY2(steps.read != 0 && steps.write != 0, qPrintable(QString::number(id)));
        for (const int step : { steps.read, steps.folder, steps.write, steps.remove }) {
            if (step != 0)
                QVERIFY2(taken.insert(step).second, qPrintable(QStringLiteral("step %1 of %2").arg(step).arg(id)));
        }
    }
}

QTEST_GUILESS_MAIN(ToolsetTest)
#include "test_toolset.moc"

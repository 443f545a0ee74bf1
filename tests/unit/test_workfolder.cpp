/*
 * Checks how workFolder picks the folder for temporary work. It uses the folder named by TEMP,
 * returned exactly as TEMP gives it, when that is a real folder the user owns that neither group
 * nor others may write. Otherwise it uses quarvel-work under XDG_CACHE_HOME, created or tightened
 * to mode 0700. Before each test, init resets the cache variable and removes that folder, while
 * the two temporary folders serve every test of the object.
 */
#include "platform/runtimeerror.h"
#include "platform/workfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestWorkFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void privateTempIsUsedAsRead_data();
    void privateTempIsUsedAsRead();
    void unsafeTempFallsBackToPrivateFolder_data();
    void unsafeTempFallsBackToPrivateFolder();
    void privateFolderIsTightenedTo0700();
    void privateFolderOfAnotherUserIsRefused();

private:
    // The fallback folder's expected place: quarvel-work under the folder that init makes
    // XDG_CACHE_HOME.
    QString expectedPrivateFolder() const { return m_cache.path() + QStringLiteral("/quarvel-work"); }
    static int modeOf(const QString &path);

    QTemporaryDir m_cache;
    QTemporaryDir m_places;
};

// lstat looks at a link itself, not at its target. It returns -1 when the path cannot be examined.
// The mask keeps the special bits, so 0700 is compared exactly.
int TestWorkFolder::modeOf(const QString &path)
{
    struct stat info { };
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return info.st_mode & 07777;
}

// Runs before every test, so each one starts without a fallback folder. TEMP is left for the test
// itself to set or unset.
void TestWorkFolder::init()
{
    QVERIFY(m_cache.isValid() && m_places.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    QDir(expectedPrivateFolder()).removeRecursively();
}

void TestWorkFolder::privateTempIsUsedAsRead_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "";
    // A TEMP given with a trailing slash must come back with it.
    QTest::newRow("trailing separator kept") << "/";
}

void TestWorkFolder::privateTempIsUsedAsRead()
{
    QFETCH(QString, suffix);
    const QString temp = m_places.path() + QStringLiteral("/mine") + suffix;
    QVERIFY(QDir().mkpath(temp));
    // Mode 0750: the group may read and enter but not write, which still counts as private.
    QVERIFY(QFile::setPermissions(
        temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    qputenv("TEMP", QFile::encodeName(temp));

    QCOMPARE(workFolder(), temp);
    QVERIFY(!QFileInfo::exists(expectedPrivateFolder()));
}

void TestWorkFolder::unsafeTempFallsBackToPrivateFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("unset") << "unset";
    QTest::newRow("empty") << "empty";
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "file";
    QTest::newRow("world-writable folder") << "world";
    QTest::newRow("group-writable folder") << "group";
    QTest::newRow("link to a private folder") << "link";
}

void TestWorkFolder::unsafeTempFallsBackToPrivateFolder()
{
    QFETCH(QString, kind);
    const QString place = m_places.path() + QStringLiteral("/") + kind;
    if (kind == QLatin1String("unset")) {
        qunsetenv("TEMP");
    } else {
        if (kind == QLatin1String("file")) {
            QFile file(place);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("world") || kind == QLatin1String("group")) {
            QVERIFY(QDir().mkdir(place));
            QCOMPARE(chmod(QFile::encodeName(place).constData(), kind == QLatin1String("world") ? 01777 : 0770), 0);
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QDir().mkdir(place + QStringLiteral("-target")));
            QVERIFY(QFile::link(place + QStringLiteral("-target"), place));
        }
        // For "empty", TEMP is set but holds no value, unlike "unset", which removes it.
        qputenv("TEMP", kind == QLatin1String("empty") ? QByteArray() : QFile::encodeName(place));
    }

    QCOMPARE(workFolder(), expectedPrivateFolder());
    QCOMPARE(modeOf(expectedPrivateFolder()), 0700);
}

void TestWorkFolder::privateFolderIsTightenedTo0700()
{
    QVERIFY(QDir().mkpath(expectedPrivateFolder()));
    // An existing fallback folder open to everyone is narrowed to 0700 when it is used.
    QCOMPARE(chmod(QFile::encodeName(expectedPrivateFolder()).constData(), 0777), 0);
    qunsetenv("TEMP");

    QCOMPARE(workFolder(), expectedPrivateFolder());
    QCOMPARE(modeOf(expectedPrivateFolder()), 0700);
}

void TestWorkFolder::privateFolderOfAnotherUserIsRefused()
{
    if (geteuid() != 0)
        QSKIP("handing a folder to another user needs root");
    QVERIFY(QDir().mkpath(expectedPrivateFolder()));
    // Both folders are handed to id 65534 rather than to the root user running the test, so
    // neither belongs to the caller.
    QCOMPARE(chown(QFile::encodeName(expectedPrivateFolder()).constData(), 65534, 65534), 0);
    const QString temp = m_places.path() + QStringLiteral("/theirs");
    QVERIFY(QDir().mkdir(temp));
    QCOMPARE(chown(QFile::encodeName(temp).constData(), 65534, 65534), 0);
    qputenv("TEMP", QFile::encodeName(temp));

    try {
        workFolder();
        QFAIL("a folder of another user was accepted");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), ErrorNumber::PathNotFound);
    }
}

QTEST_GUILESS_MAIN(TestWorkFolder)
#include "test_workfolder.moc"

/*
 * Keeps one archive's name, extraction folder, option record and entry table, and drives the
 * library through mUnzip::CallUnzipLibrary. Directory runs it in list-only mode, and the rows
 * arrive through AddEntry. Unzip then runs it again with the selected rows as an include list. The
 * library's other callbacks reach the Raise methods, which re-emit them as signals with reference
 * arguments.
 */
#include "unzip/cunzip.h"

#include "platform/runtimeerror.h"
#include "unzip/munzip.h"
#include "unzip/unziplibrary.h"

#include <limits>

namespace {

RuntimeError subscriptOutOfRange()
{
    return RuntimeError(
        ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"), mUnzip::executableBaseName());
}

} // namespace

cUnzip::cUnzip(QObject *parent)
    : QObject(parent)
{
}

const EntryRecord &cUnzip::row(qint32 lIndex) const
{
    // Rows are numbered from 1, so index 1 maps to m_entries[0], and both 0 and FileCount()+1
    // raise error 9.
    if (lIndex < 1 || lIndex > FileCount())
        throw subscriptOutOfRange();
    return m_entries.at(lIndex - 1);
}

EntryRecord &cUnzip::row(qint32 lIndex)
{
    if (lIndex < 1 || lIndex > FileCount())
        throw subscriptOutOfRange();
    return m_entries[lIndex - 1];
}

qint32 cUnzip::FilePackedSize(qint32 lIndex) const
{
    const EntryRecord &entry = row(lIndex);
    // The product is formed in 64 bits and checked before dividing; for example, 1,000 bytes at
    // ratio 40 give 40,000, which fits, and so 400.
    const qint64 product = qint64(entry.FileSize) * entry.FileCompressionRatio;
    if (product > std::numeric_limits<qint32>::max() || product < std::numeric_limits<qint32>::min())
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"), mUnzip::executableBaseName());
    return static_cast<qint32>(product / 100);
}

void cUnzip::setZipFile(const QString &sFIle)
{
    m_zipFile = sFIle;
    // A new archive makes the old rows meaningless, so they are dropped, while the options and the
    // extraction folder stay.
    m_entries.clear();
}

QString cUnzip::JoinEntryPath(const QString &folder, const QString &name)
{
    QString path = folder.isEmpty() ? name : folder + u'/' + name;
    return path.replace(u'\\', u'/');
}

// The record's text pointers are valid only while the library runs; they are
// cleared again so the record never points at freed memory.
qint32 cUnzip::runLibrary(const QString &extractFolder, const QStringList &includeNames)
{
    const QByteArray zipFile = m_zipFile.toLocal8Bit();
    const QByteArray folder = extractFolder.toLocal8Bit();
    m_options.ZipFileName = zipFile.constData();
    m_options.ExtractFolder = folder.constData();
    // The guard clears the pointers even when the call throws, since both byte arrays end when
    // this function returns.
    struct ClearTexts {
        VbUnzipOptions &options;
        ~ClearTexts()
        {
            options.ZipFileName = nullptr;
            options.ExtractFolder = nullptr;
        }
    } clearTexts { m_options };
    return mUnzip::CallUnzipLibrary(
        *this, m_options, static_cast<qint32>(includeNames.size()), includeNames, 0, QStringList());
}

qint32 cUnzip::Directory()
{
    m_options.ListOnly = 1;
    // The library's answer is discarded, and rows are appended rather than replaced, so listing
    // twice without setZipFile holds each entry twice.
    runLibrary(QString(), QStringList());
    return 0;
}

bool cUnzip::Unzip()
{
    if (m_zipFile.isEmpty())
        return false;
    QStringList includeNames;
    for (const EntryRecord &entry : std::as_const(m_entries)) {
        if (entry.FileSelected)
            includeNames.append(JoinEntryPath(entry.FileDirectory, entry.Filename));
    }
    // Every row selected is the whole archive: no list needed.
    if (includeNames.size() == m_entries.size())
        includeNames.clear();
    m_options.ListOnly = 0;
    return runLibrary(m_unzipFolder, includeNames) != 0;
}

void cUnzip::GetVersion(qint32 &lMajor, qint32 &lMinor, qint32 &lRevision, QDateTime &, QString &sExtraInfo)
{
    VbUnzipVersion version {};
    version.StructLength = sizeof(VbUnzipVersion);
    // The text fields start as spaces rather than zeros. ExtraInfo is then cut at its first NUL,
    // or kept whole when there is none, since left(-1) returns the full string.
    std::fill(std::begin(version.ExtraInfo), std::end(version.ExtraInfo), ' ');
    std::fill(std::begin(version.Date), std::end(version.Date), ' ');
    std::fill(std::begin(version.ZlibVersion), std::end(version.ZlibVersion), ' ');
    UnzipLibrary::instance().version()(&version);
    lMajor = version.Library[0];
    lMinor = version.Library[1];
    lRevision = version.Library[2];
    const QString extraInfo = QString::fromLocal8Bit(version.ExtraInfo, sizeof version.ExtraInfo);
    sExtraInfo = extraInfo.left(extraInfo.indexOf(QChar(u'\0')));
}

void cUnzip::AddEntry(const QString &name, const QString &folder, const QDateTime &date, qint32 size, quint32 crc,
    bool encrypted, qint32 ratio, const QString &method)
{
    // Example: the path "docs/" splits into folder "docs" and an empty name, so a folder-only
    // entry adds no row.
    if (name.isEmpty())
        return;
    EntryRecord entry;
    entry.Filename = name;
    entry.FileDirectory = folder;
    entry.FileDate = date;
    entry.FileSize = size;
    entry.FileCRC = crc;
    entry.FileEncrypted = encrypted;
    entry.FileCompressionRatio = ratio;
    entry.FileCompressionMethod = method;
    m_entries.append(entry);
}

void cUnzip::RaiseCancel(const QString &text, bool &cancel)
{
    Q_EMIT Cancel(text, cancel);
}

void cUnzip::RaiseOverwritePrompt(const QString &name, qint32 &response)
{
    Q_EMIT OverwritePrompt(name, response);
}

void cUnzip::RaisePasswordRequest(QString &password, bool &cancel)
{
    Q_EMIT PasswordRequest(password, cancel);
}

void cUnzip::RaiseProgress(const QString &text)
{
    // The count sent with every progress message is always 1.
    Q_EMIT Progress(1, text);
}

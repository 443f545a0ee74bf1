#pragma once

#include "unzip/entryrecord.h"
#include "vbuzip10.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// Lists and extracts one ZIP archive through the unzip library. The options
// live in the record handed to the library; Directory fills an entry table
// the caller may select from, and Unzip extracts the selected entries, or
// the whole archive when no selection applies. The events are raised from
// inside Directory and Unzip while the library works; connect to them
// directly (same thread), since their in/out arguments are references.
class cUnzip : public QObject {
    Q_OBJECT

public:
    explicit cUnzip(QObject *parent = nullptr);

    bool ExtractOnlyNewer() const { return m_options.ExtractOnlyNewer != 0; }
    void setExtractOnlyNewer(bool bState) { m_options.ExtractOnlyNewer = bState ? 1 : 0; }
    bool SpaceToUnderScore() const { return m_options.SpaceToUnderScore != 0; }
    void setSpaceToUnderScore(bool bState) { m_options.SpaceToUnderScore = bState ? 1 : 0; }
    bool PromptToOverwrite() const { return m_options.PromptToOverwrite != 0; }
    void setPromptToOverwrite(bool bState) { m_options.PromptToOverwrite = bState ? 1 : 0; }
    qint32 MessageLevel() const { return m_options.MessageLevel; }
    void setMessageLevel(qint32 eLevel) { m_options.MessageLevel = eLevel; }
    bool TestZip() const { return m_options.TestZip != 0; }
    void setTestZip(bool bState) { m_options.TestZip = bState ? 1 : 0; }
    bool UseFolderNames() const { return m_options.UseFolderNames != 0; }
    void setUseFolderNames(bool bState) { m_options.UseFolderNames = bState ? 1 : 0; }
    bool OverwriteExisting() const { return m_options.OverwriteExisting != 0; }
    void setOverwriteExisting(bool bState) { m_options.OverwriteExisting = bState ? 1 : 0; }
    bool ConvertCRToCRLF() const { return m_options.ConvertCRToCRLF != 0; }
    void setConvertCRToCRLF(bool bState) { m_options.ConvertCRToCRLF = bState ? 1 : 0; }
    bool CaseSensitiveFileNames() const { return m_options.CaseSensitiveFileNames != 0; }
    void setCaseSensitiveFileNames(bool bState) { m_options.CaseSensitiveFileNames = bState ? 1 : 0; }

    // The record the library reads the options from.
    const VbUnzipOptions &optionRecord() const { return m_options; }

    // The entry table, rows 1 to FileCount; an index outside raises error 9.
    qint32 FileCount() const { return static_cast<qint32>(m_entries.size()); }
    QString Filename(qint32 lIndex) const { return row(lIndex).Filename; }
    QString FileDirectory(qint32 lIndex) const { return row(lIndex).FileDirectory; }
    qint32 FileSize(qint32 lIndex) const { return row(lIndex).FileSize; }
    // FileSize × FileCompressionRatio / 100; raises error 6 when the product
    // does not fit 32 bits.
    qint32 FilePackedSize(qint32 lIndex) const;
    qint32 FileCompressionRatio(qint32 lIndex) const { return row(lIndex).FileCompressionRatio; }
    QDateTime FileDate(qint32 lIndex) const { return row(lIndex).FileDate; }
    quint32 FileCRC(qint32 lIndex) const { return row(lIndex).FileCRC; }
    QString FileCompressionMethod(qint32 lIndex) const { return row(lIndex).FileCompressionMethod; }
    bool FileEncrypted(qint32 lIndex) const { return row(lIndex).FileEncrypted; }
    bool FileSelected(qint32 lIndex) const { return row(lIndex).FileSelected; }
    void setFileSelected(qint32 lIndex, bool bState) { row(lIndex).FileSelected = bState; }

    // Appends the archive's entries to the table; always answers 0.
    qint32 Directory();
    // Extracts into UnzipFolder; true when every requested entry was
    // extracted (or tested) without error. False at once for an empty
    // ZipFile.
    [[nodiscard]] bool Unzip();

    QString UnzipFolder() const { return m_unzipFolder; }
    void setUnzipFolder(const QString &sFolder) { m_unzipFolder = sFolder; }
    QString ZipFile() const { return m_zipFile; }
    // Starts over: the entry table is emptied.
    void setZipFile(const QString &sFIle);

    // The library's version; dDate is left as passed.
    void GetVersion(qint32 &lMajor, qint32 &lMinor, qint32 &lRevision, QDateTime &dDate, QString &sExtraInfo);

    // Folder and name of a row as the library names the entry: "/" between
    // folders.
    static QString JoinEntryPath(const QString &folder, const QString &name);

    // Called by the library's callbacks on the component whose call runs.
    void AddEntry(const QString &name, const QString &folder, const QDateTime &date, qint32 size, quint32 crc,
        bool encrypted, qint32 ratio, const QString &method);
    void RaiseCancel(const QString &text, bool &cancel);
    void RaiseOverwritePrompt(const QString &name, qint32 &response);
    void RaisePasswordRequest(QString &password, bool &cancel);
    void RaiseProgress(const QString &text);

Q_SIGNALS:
    void Cancel(const QString &sMsg, bool &bCancel);
    void OverwritePrompt(const QString &sFIle, qint32 &eResponse);
    void PasswordRequest(QString &sPassword, bool &bCancel);
    void Progress(qint32 lCount, const QString &sMsg);

private:
    const EntryRecord &row(qint32 lIndex) const;
    EntryRecord &row(qint32 lIndex);
    qint32 runLibrary(const QString &extractFolder, const QStringList &includeNames);

    VbUnzipOptions m_options {};
    QString m_zipFile;
    QString m_unzipFolder;
    QList<EntryRecord> m_entries;
};

/*
 * Bridges the C-style unzip library to the cUnzip component. CallUnzipLibrary records the
 * component in a file-level pointer, builds the include and exclude name lists and the callback
 * record, and calls the library's single-entry function. The callbacks read that pointer, turn the
 * library's texts into QString with '/' replaced by '\', and forward them to the component's Raise
 * methods or AddEntry. A flag remembers a refused password, so later requests in the same run are
 * refused without asking. Every callback catches all exceptions, so none unwinds back through the
 * library.
 */
#include "unzip/munzip.h"

#include "platform/runtimeerror.h"
#include "unzip/cunzip.h"
#include "unzip/unziplibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace mUnzip {

namespace {

    cUnzip *g_currentUnzip = nullptr;
    bool g_passwordRefused = false;

    // These cap the bytes copied into the password buffer and the bytes strnlen scans in entry
    // texts and overwrite names.
    constexpr qsizetype MaxPasswordBytes = 254;
    constexpr size_t MaxEntryTextBytes = 256;
    constexpr size_t MaxReplaceNameBytes = 32801;

    bool isReportableLength(int32_t length)
    {
        // Only texts of 2 to 1,023 bytes are passed on, so empty and one-byte messages are
        // dropped.
        return length > 1 && length < 1024;
    }

    QString textOf(const char *text, size_t maxBytes)
    {
        return QString::fromLocal8Bit(text, static_cast<qsizetype>(strnlen(text, maxBytes)));
    }

    QString cutAtZero(const QString &text)
    {
        const qsizetype zero = text.indexOf(QChar(u'\0'));
        return zero < 0 ? text : text.left(zero);
    }

    QString trimSpaces(const QString &text)
    {
        qsizetype first = 0;
        qsizetype last = text.size();
        while (first < last && text.at(first) == u' ')
            ++first;
        while (last > first && text.at(last - 1) == u' ')
            --last;
        return text.mid(first, last - first);
    }

    // Slot n carries an empty name after the n names, the slots after it stay
    // null; the byte strings live in storage for the length of the call.
    struct NameList {
        VbUnzipNameList slots {};
        QList<QByteArray> storage;
    };

    void fillNameList(NameList &list, qint32 count, const QStringList &names)
    {
        // A negative count, a count beyond the library's maximum or a count beyond the names
        // supplied raises error 9 before any slot is set.
        if (count < 0 || count > VBUZIP_NAMELIST_MAX_NAMES || count > names.size())
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        // Example: two names fill storage with both encoded names plus an empty one, and slots 0
        // to 2 point at those three.
        list.storage.reserve(count + 1);
        for (qint32 i = 0; i < count; ++i)
            list.storage.append(names.at(i).toLocal8Bit());
        list.storage.append(QByteArray(""));
        for (qint32 i = 0; i <= count; ++i)
            list.slots[i] = list.storage.at(i).constData();
    }

    VbUnzipCallbacks callbackRecord()
    {
        VbUnzipCallbacks callbacks {};
        callbacks.Print = PrintCallback;
        callbacks.Replace = ReplaceCallback;
        callbacks.Password = PasswordCallback;
        callbacks.Entry = EntryCallback;
        callbacks.Service = ServiceCallback;
        return callbacks;
    }

} // namespace

cUnzip *CurrentUnzip()
{
    return g_currentUnzip;
}

void setCurrentUnzip(cUnzip *component)
{
    g_currentUnzip = component;
}

bool PasswordRefused()
{
    return g_passwordRefused;
}

void setPasswordRefused(bool refused)
{
    g_passwordRefused = refused;
}

QString executableBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

qint32 CallUnzipLibrary(cUnzip &component, VbUnzipOptions &options, qint32 includeCount,
    const QStringList &includeNames, qint32 excludeCount, const QStringList &excludeNames)
{
    try {
        g_currentUnzip = &component;
        const VbUnzipCallbacks callbacks = callbackRecord();
        // Two 1,024-slot lists are too big to want on the stack.
        auto include = std::make_unique<NameList>();
        auto exclude = std::make_unique<NameList>();
        fillNameList(*include, includeCount, includeNames);
        fillNameList(*exclude, excludeCount, excludeNames);
        // The refusal is reset for each call, so a refused password stops prompts only within one
        // library run.
        g_passwordRefused = false;
        const VbUnzipSingleEntryFunction unzip = UnzipLibrary::instance().singleEntryUnzip();
        return unzip(includeCount, &include->slots, excludeCount, &exclude->slots, &options, &callbacks);
    } catch (const RuntimeError &error) {
        g_currentUnzip = nullptr;
        // Only RuntimeError is caught here; its number and text are kept, and its source becomes
        // the executable's base name followed by .VBUnzip.
        throw RuntimeError(error.number(), error.description(), executableBaseName() + QStringLiteral(".VBUnzip"));
    }
}

qint32 ConvertSlashes(QString &text)
{
    qint32 last = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'/') {
            text[i] = u'\\';
            last = static_cast<qint32>(i + 1);
        }
    }
    // Returns one more than the 1-based position of the last slash. For "a/b.txt" the slash is at
    // index 1, so the result is 3; with no slash the result is 1.
    return last + 1;
}

void SplitEntryPath(QString &text, QString &folder)
{
    text = cutAtZero(text);
    const qint32 position = ConvertSlashes(text);
    // With position 3 from "a\b.txt", the folder is left(1), "a", and the name is mid(2), "b.txt".
    // A result below 2 means there was no slash, and the name stays whole.
    if (position >= 2) {
        folder = text.left(position - 2);
        text = text.mid(position - 1);
    }
}

int32_t PrintCallback(const char *text, int32_t length)
{
    try {
        if (isReportableLength(length) && g_currentUnzip) {
            QString message = QString::fromLocal8Bit(text, length);
            ConvertSlashes(message);
            g_currentUnzip->RaiseProgress(message);
        }
    } catch (...) {
    }
    return 0;
}

int32_t ReplaceCallback(const char *name)
{
    // The answer stays No unless a handler changes it, so with no component, or with a handler
    // that throws, the library is told not to overwrite.
    qint32 response = VBUZIP_REPLACE_NO;
    try {
        QString file = textOf(name, MaxReplaceNameBytes);
        ConvertSlashes(file);
        if (g_currentUnzip)
            g_currentUnzip->RaiseOverwritePrompt(file, response);
    } catch (...) {
    }
    return response;
}

int32_t PasswordCallback(char *buffer, int32_t, int32_t, int32_t)
{
    if (g_passwordRefused)
        return 1;
    try {
        QString password;
        bool cancel = false;
        if (g_currentUnzip)
            g_currentUnzip->RaisePasswordRequest(password, cancel);
        // Only spaces at the ends are trimmed, and a blank or cancelled answer marks the password
        // as refused and returns 1.
        password = trimSpaces(password);
        if (password.isEmpty() || cancel) {
            g_passwordRefused = true;
            return 1;
        }
        // Every byte of the password counts: a multi-byte character must not
        // cut it short.
        const QByteArray bytes = password.toLocal8Bit();
        // At most 254 bytes are copied, counted in the local 8-bit encoding rather than in
        // characters.
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(std::min(bytes.size(), MaxPasswordBytes)));
        return 0;
    } catch (...) {
        return 1;
    }
}

void EntryCallback(int32_t, int32_t size, int32_t ratio, int32_t month, int32_t day, int32_t year, int32_t hour,
    int32_t minute, char, const char *path, const char *method, uint32_t crc, char flags)
{
    try {
        QString name = textOf(path, MaxEntryTextBytes);
        QString folder;
        SplitEntryPath(name, folder);
        const QDate date(static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day));
        const QDateTime when(date, QTime(static_cast<int16_t>(hour), static_cast<int16_t>(minute), 0));
        // The 0x40 bit of flags is read as the encryption mark, and the ratio is narrowed to 16
        // bits before it is stored.
        const bool encrypted = (static_cast<unsigned char>(flags) & 0x40) != 0;
        if (g_currentUnzip)
            g_currentUnzip->AddEntry(name, folder, when, size, crc, encrypted, static_cast<int16_t>(ratio),
                textOf(method, MaxEntryTextBytes));
    } catch (...) {
    }
}

int32_t ServiceCallback(const char *name, int32_t length)
{
    bool cancel = false;
    try {
        if (isReportableLength(length) && g_currentUnzip) {
            QString text = cutAtZero(QString::fromLocal8Bit(name, length));
            ConvertSlashes(text);
            g_currentUnzip->RaiseCancel(text, cancel);
        }
    } catch (...) {
    }
    // When any handler sets cancel, this returns 1 to the library; otherwise it returns 0.
    return cancel ? 1 : 0;
}

} // namespace mUnzip

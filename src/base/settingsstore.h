#pragma once

#include <QString>

#include <memory>

class QSettings;

// Keys of the per-user store. The first six are the program's classic
// settings; the last two hold the addresses the program shows or opens.
namespace SettingsKey {
inline const QString Option1 = QStringLiteral("Option1");
inline const QString Option2 = QStringLiteral("Option2");
inline const QString Text1 = QStringLiteral("Text1");
inline const QString LastFolderDot = QStringLiteral("LastFolderDot");
inline const QString LastFolder = QStringLiteral("LastFolder");
inline const QString Snapshot = QStringLiteral("Snapshot");
inline const QString HomePage = QStringLiteral("HomePage");
inline const QString SupportAddress = QStringLiteral("SupportAddress");
} // namespace SettingsKey

namespace SettingsDefault {
inline const QString HomePage = QStringLiteral("https://quarvel.example.org/");
inline const QString SupportAddress = QStringLiteral("support@quarvel.example.org");
} // namespace SettingsDefault

// Per-user text values under application "Wendmoor", section "Quarvel".
// Every write reaches the disk at once: nothing is saved at shutdown.
class SettingsStore {
public:
    // The user's own store.
    SettingsStore();
    // A store kept in the given INI file (tests, portable use).
    explicit SettingsStore(const QString &iniFile);
    ~SettingsStore();

    QString read(const QString &key, const QString &defaultValue = {}) const;
    void write(const QString &key, const QString &value);

    // "True"/"False" (any letter case) or a number, zero being false. Any
    // other text raises RuntimeError 13 (type mismatch).
    bool readBool(const QString &key, bool defaultValue) const;
    void writeBool(const QString &key, bool value);

    static QString boolText(bool value);
    static bool parseBool(const QString &text);

private:
    std::unique_ptr<QSettings> m_settings;
};

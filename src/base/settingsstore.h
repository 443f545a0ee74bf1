#pragma once

#include <QString>

#include <memory>

class QSettings;

// Per-user text values under application "Wendmoor", section "Quarvel".
// Every write reaches the disk at once: nothing is saved at shutdown. The
// keys, their types and defaults are declared in base/settings.h.
class SettingsStore {
public:
    // The user's own store.
    SettingsStore();
    // A store kept in the given INI file (tests, portable use).
    explicit SettingsStore(const QString &iniFile);
    ~SettingsStore();

    bool contains(const QString &key) const;
    QString read(const QString &key, const QString &defaultValue = {}) const;
    void write(const QString &key, const QString &value);

private:
    std::unique_ptr<QSettings> m_settings;
};

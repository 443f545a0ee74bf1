#pragma once

#include <QString>

#include <functional>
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

    // Told the store's file when a write does not reach the disk (the file
    // or its folder is read-only, the disk is full), once for the store's
    // life: every later write fails the same way until the user mends it.
    // The value written stays readable until the program ends.
    void setWriteFailureHandler(std::function<void(const QString &file)> handler);

private:
    std::unique_ptr<QSettings> m_settings;
    std::function<void(const QString &)> m_writeFailureHandler;
    bool m_writeFailureTold = false;
};

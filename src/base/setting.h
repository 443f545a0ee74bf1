#pragma once

#include "base/settingsstore.h"
#include "base/settingtext.h"

#include <QString>

// One key of the settings store, with the type of its value and the value an
// absent key reads as. The store is handed in at each use, so tests give
// their own.
template <typename T> class Setting {
public:
    Setting(QString key, T defaultValue)
        : m_key(std::move(key))
        , m_default(std::move(defaultValue))
    {
    }

    const QString &key() const { return m_key; }
    const T &defaultValue() const { return m_default; }

    // A stored text that is not a value of the type raises RuntimeError 13.
    T read(const SettingsStore &store) const
    {
        return store.contains(m_key) ? SettingText<T>::parse(store.read(m_key)) : m_default;
    }

    void write(SettingsStore &store, const T &value) const { store.write(m_key, SettingText<T>::format(value)); }

private:
    QString m_key;
    T m_default;
};
